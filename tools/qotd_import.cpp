// qotd-import: turns fortune files (entries between lines holding "%") into a quote file on
// standard output, leaving out the entries that qotd could not show whole.
#include "quote_file_check.h"
#include "tool_io.h"

#include "display_text.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int UNREADABLE = 2; // also for a command line that cannot be followed
constexpr int LARGEST_COUNT = 32767;

const char USAGE[] = "Usage: qotd-import [FILE...]\n";

const char HELP[] =
    "Reads fortune files (entries separated by a line holding %; standard input when no FILE\n"
    "is given, or for -) and writes a quote file for qotd to standard output: the count, then\n"
    "each entry as a saying and an author, its lines joined with #. A last line that starts\n"
    "with -- or \xE2\x80\x94 becomes the author. Entries that qotd could not show whole are left\n"
    "out; a summary on standard error says how many and why.\n"
    "\n"
    "  --help     print this help\n"
    "  --version  print the version\n"
    "\n"
    "Exit status: 0 when a quote file was written, 1 when no entry could be kept, 2 when a\n"
    "FILE cannot be read.\n";

// Why an entry is left out, in the order they are looked for and listed.
enum Reason { TOO_LONG, HOLDS_HASH, HOLDS_CTRL_Z, HOLDS_CR, HOLDS_UNSHOWN, TOO_MANY, REASONS };

const char* const REASON_TEXTS[REASONS] = {
    "longer than 253 bytes",
    "holding \"#\"",
    "holding a Ctrl-Z",
    "holding a CR",
    "holding characters that a box shows as \"\xEF\xBF\xBD\"",
    "beyond the 32767 that a count can name",
};

// A fortune's lines, as the saying's and the author's.
struct Entry {
    std::vector<std::string> saying;
    std::vector<std::string> author;
};

// The lines of a file, split at line feeds; a CR before a line feed ends the line with it.
std::vector<std::string> linesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        end = end == std::string::npos ? bytes.size() : end;
        if (end > start && bytes[end - 1] == '\r') {
            end--;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = next;
    }
    return lines;
}

std::string withoutTrailingBlanks(const std::string& text)
{
    const std::size_t last = text.find_last_not_of(" \t");
    return last == std::string::npos ? "" : text.substr(0, last + 1);
}

std::string withoutLeadingBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first);
}

// Lines as one line of a quote file, where "#" breaks them.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t k = 0; k < lines.size(); k++) {
        text += (k > 0 ? "#" : "") + lines[k];
    }
    return text;
}

// The author that an attribution line names ("-- Mark Twain" or "\u2014 Mark Twain"), or ""
// when the line is not one.
std::string attribution(const std::string& line)
{
    const std::string text = withoutLeadingBlanks(line);
    for (const std::string dash : {"--", "\xE2\x80\x94"}) {
        if (text.compare(0, dash.size(), dash) == 0) {
            return withoutLeadingBlanks(text.substr(dash.size()));
        }
    }
    return "";
}

// One fortune as a saying and an author: its lines without the blanks that end them, and
// without empty lines around it. An attribution is the last line that starts with a dash,
// with the indented lines after it that continue it.
bool entryOf(std::vector<std::string> lines, Entry& entry)
{
    for (std::string& line : lines) {
        line = withoutTrailingBlanks(line);
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    std::size_t first = 0;
    while (first < lines.size() && lines[first].empty()) {
        first++;
    }
    if (first == lines.size()) {
        return false; // nothing in it
    }
    std::size_t sayingEnd = lines.size();
    entry.author.clear();
    for (std::size_t at = lines.size(); at-- > first + 1;) {
        if (!attribution(lines[at]).empty()) {
            entry.author = {attribution(lines[at])};
            for (std::size_t next = at + 1; next < lines.size(); next++) {
                entry.author.push_back(withoutLeadingBlanks(lines[next]));
            }
            sayingEnd = at;
            break;
        }
        if (lines[at].find_first_of(" \t") != 0) {
            break; // neither an attribution nor a line that continues one
        }
    }
    while (lines[sayingEnd - 1].empty()) {
        sayingEnd--;
    }
    entry.saying.assign(lines.begin() + static_cast<long>(first),
                        lines.begin() + static_cast<long>(sayingEnd));
    return true;
}

// Whether a box shows every character of `text` as it is written.
bool showsAsWritten(const std::string& text)
{
    if (text.find('\0') != std::string::npos) {
        return false;
    }
    for (std::size_t at = 0; at < text.size();) {
        const platform::ShownCharacter character = platform::shownCharacter(text.c_str() + at);
        if (character.replaced) {
            return false;
        }
        at += static_cast<std::size_t>(character.length);
    }
    return true;
}

// Why qotd could not show `entry` whole, or REASONS when it can. A "#" in the fortune's text
// would show as a line break.
Reason reasonToLeaveOut(const Entry& entry)
{
    const std::string saying = joined(entry.saying);
    const std::string author = joined(entry.author);
    if (saying.size() > quotefile::LONGEST_WHOLE_LINE ||
        author.size() > quotefile::LONGEST_WHOLE_LINE) {
        return TOO_LONG;
    }
    for (const std::vector<std::string>* lines : {&entry.saying, &entry.author}) {
        for (const std::string& line : *lines) {
            if (line.find('#') != std::string::npos) {
                return HOLDS_HASH;
            }
        }
    }
    const std::string both = saying + author;
    if (both.find('\x1A') != std::string::npos) {
        return HOLDS_CTRL_Z;
    }
    if (both.find('\r') != std::string::npos) {
        return HOLDS_CR;
    }
    if (!showsAsWritten(both)) {
        return HOLDS_UNSHOWN;
    }
    return REASONS;
}

} // namespace

int main(int argc, char** argv)
{
    quotefile::prepareOutput();
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int k = 1; k < argc; k++) {
        const std::string arg = argv[k];
        if (!optionsEnded && quotefile::answeredCommonOption(arg, "qotd-import", USAGE, HELP)) {
            return 0;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "qotd-import: unknown option %s\n%s", arg.c_str(), USAGE);
            return UNREADABLE;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        files.push_back("-");
    }

    std::vector<Entry> kept;
    int leftOut[REASONS] = {};
    for (const std::string& file : files) {
        std::string bytes;
        if (!quotefile::readInput(file, bytes)) {
            std::fprintf(stderr, "qotd-import: cannot read %s\n",
                         file == "-" ? "standard input" : file.c_str());
            return UNREADABLE;
        }
        std::vector<std::string> fortune;
        std::vector<std::string> lines = linesOf(bytes);
        lines.push_back("%"); // the last fortune ends with the file
        for (const std::string& line : lines) {
            if (withoutTrailingBlanks(line) != "%") {
                fortune.push_back(line);
                continue;
            }
            Entry entry;
            if (entryOf(fortune, entry)) {
                Reason reason = reasonToLeaveOut(entry);
                if (reason == REASONS && kept.size() == LARGEST_COUNT) {
                    reason = TOO_MANY;
                }
                if (reason == REASONS) {
                    kept.push_back(entry);
                } else {
                    leftOut[reason]++;
                }
            }
            fortune.clear();
        }
    }

    int left = 0;
    std::string why;
    for (int reason = 0; reason < REASONS; reason++) {
        if (leftOut[reason] > 0) {
            why += (left == 0 ? ": " : ", ") + std::to_string(leftOut[reason]) + " " +
                   REASON_TEXTS[reason];
            left += leftOut[reason];
        }
    }
    std::fprintf(stderr, "qotd-import: %zu %s kept, %d left out%s\n", kept.size(),
                 kept.size() == 1 ? "entry" : "entries", left, why.c_str());
    if (kept.empty()) {
        return 1;
    }
    std::printf("%zu\n", kept.size());
    for (const Entry& entry : kept) {
        std::printf("%s\n%s\n", joined(entry.saying).c_str(), joined(entry.author).c_str());
    }
    return quotefile::outputWritten() ? 0 : UNREADABLE;
}
