// Quote files for tests: numbered entries whose layout is easy to write out.
#pragma once

#include <string>

/// A quotation of 252 characters, which the box and the terminal wrap.
inline const std::string LONG_SAYING =
    "The only way to do great work is to love what you do, and if you have not found it yet, "
    "keep looking and do not settle, because as with all matters of the heart you will know "
    "when you find it, and like any great relationship, it gets better and better.";

/// `count` spaces, as the layout indents a line.
inline std::string spaces(int count)
{
    return std::string(static_cast<std::size_t>(count), ' ');
}

/// A file whose count line says `count`, followed by `entries` entries "Saying k", "Quotee k".
inline std::string quoteFile(int count, int entries)
{
    std::string file = std::to_string(count) + "\n";
    for (int k = 1; k <= entries; k++) {
        file += "Saying " + std::to_string(k) + "\nQuotee " + std::to_string(k) + "\n";
    }
    return file;
}

/// The text that entry `k` of such a file lays out to: both lines are equally long, so
/// neither is indented, and they are joined by a line feed.
inline std::string entryText(int k)
{
    return "Saying " + std::to_string(k) + "\n\nQuotee " + std::to_string(k) + "\n";
}
