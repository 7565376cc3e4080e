// Turns a text from the quote file into UTF-8 that is safe to show, and into the lines a box
// draws.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

/// The room displayText needs for the whole of a text of `length` bytes: each byte decodes
/// to at most three (a sequence of k bytes to a character of at most k, a lone byte to one of
/// at most three), and the terminating NUL.
constexpr std::size_t displayTextSize(std::size_t length)
{
    return 3 * length + 1;
}

/// Writes `text` to `out` as it is shown, at most `room` bytes with the terminating NUL:
/// well-formed UTF-8 stays as it is, and every other byte is read as Windows-1252. Control
/// characters other than line feed and tab become U+FFFD, so a text can never reach a
/// terminal or a window as escape sequences. The result is well-formed UTF-8: where a
/// character does not fit, it ends before it. It takes no memory of its own, so that a box
/// can be shown when none is left.
void displayText(const char* text, char* out, std::size_t room);

/// One character of a text as displayText reads it.
struct ShownCharacter {
    char32_t read;  ///< the character the bytes hold, as UTF-8 or else as Windows-1252 (for a
                    ///< byte that Windows-1252 leaves unassigned, the byte's value)
    char32_t shown; ///< what a box shows: `read`, or U+FFFD for a control character or a byte
                    ///< that Windows-1252 leaves unassigned
    int length;     ///< how many bytes of the text it takes, 1 to 4
    bool utf8;      ///< whether the bytes are well-formed UTF-8, not a byte read as Windows-1252
    bool replaced;  ///< whether `shown` is U+FFFD in place of what the bytes hold
};

/// The character at the start of `text`, which is not at its terminating NUL.
ShownCharacter shownCharacter(const char* text);

/// `text` in UTF-8, read as a box reads it: well-formed UTF-8 as it is, every other byte as
/// Windows-1252 (one that Windows-1252 leaves unassigned as the C1 control of its value).
/// Nothing is replaced: control characters stay what they are.
std::string asUtf8(const std::string& text);

/// The text as a box that centres each line itself draws it: each line without the spaces
/// that pad it at either end (the layout pads by bytes, which a proportional font or a
/// terminal's wide characters do not follow), and without the final line feed.
std::string drawnText(const std::string& text);

/// The longest line a box sets a quotation in, in characters of running text: typographic
/// practice keeps a line of reading text to 45 to 75 characters, 66 the ideal (Bringhurst, The
/// Elements of Typographic Style, 2.1.2).
constexpr int MEASURE_IN_CHARACTERS = 66;

/// What sets an author apart, as books set an attribution: an em dash and a no-break space.
constexpr char AUTHOR_DASH[] = "\xE2\x80\x94\xC2\xA0";

/// A quote box's drawn text (drawnText) as a reader is shown it, with its author, the text
/// after its last empty line, after AUTHOR_DASH, unless it starts with a dash of its own. An author
/// that is empty or blank is left out with the empty line before it, so that the quotation stands
/// alone. A text with no empty line is returned as it is.
std::string withAuthorSetApart(const std::string& drawn);

} // namespace platform
