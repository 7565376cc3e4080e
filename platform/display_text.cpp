// Decoding of quote text for display (UTF-8 where it is well-formed, else Windows-1252), and
// the lines a centring box draws.
#include "display_text.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Windows-1252 for 0x80 to 0x9F; its five unassigned bytes map to U+FFFD. The bytes
// 0xA0 to 0xFF are the same code points in Latin-1 and Unicode.
constexpr char32_t WINDOWS_1252_HIGH[32] = {
    0x20AC,      REPLACEMENT, 0x201A, 0x0192, 0x201E, 0x2026,      0x2020, 0x2021,
    0x02C6,      0x2030,      0x0160, 0x2039, 0x0152, REPLACEMENT, 0x017D, REPLACEMENT,
    REPLACEMENT, 0x2018,      0x2019, 0x201C, 0x201D, 0x2022,      0x2013, 0x2014,
    0x02DC,      0x2122,      0x0161, 0x203A, 0x0153, REPLACEMENT, 0x017E, 0x0178,
};

bool isContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence at `s` (the Unicode Standard's table of
// well-formed byte sequences), or 0 when there is none.
int wellFormedLength(const unsigned char* s)
{
    const unsigned char lead = s[0];
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return isContinuation(s[1]) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        return isContinuation(s[1], low, high) && isContinuation(s[2]) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
        return isContinuation(s[1], low, high) && isContinuation(s[2]) && isContinuation(s[3]) ? 4
                                                                                               : 0;
    }
    return 0;
}

char32_t decodeUtf8(const unsigned char* s, int length)
{
    static constexpr unsigned char LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = s[0] & LEAD_BITS[length];
    for (int k = 1; k < length; k++) {
        code = (code << 6) | (s[k] & 0x3F);
    }
    return code;
}

char32_t windows1252(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? WINDOWS_1252_HIGH[byte - 0x80] : char32_t{byte};
}

bool isControl(char32_t code)
{
    return (code < 0x20 && code != '\n' && code != '\t') || (code >= 0x7F && code <= 0x9F);
}

// Writes `code` as UTF-8 to `out`; returns how many bytes that takes, 1 to 4.
int encodeUtf8(char32_t code, char out[4])
{
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code >> 18));
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

} // namespace

ShownCharacter shownCharacter(const char* text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const int length = wellFormedLength(s);
    if (length > 0) {
        const char32_t code = decodeUtf8(s, length);
        return {code, isControl(code) ? REPLACEMENT : code, length, true, isControl(code)};
    }
    // A lone byte is 0x80 or above (below, every byte is UTF-8), so never a control character.
    const char32_t code = windows1252(*s);
    const bool unassigned = code == REPLACEMENT;
    return {unassigned ? char32_t{*s} : code, code, 1, false, unassigned};
}

void displayText(const char* text, char* out, std::size_t room)
{
    // Reading stops at the terminating NUL: a continuation byte is never 0, so no sequence
    // check looks past it.
    std::size_t written = 0;
    for (const char* s = text; *s != 0;) {
        const ShownCharacter character = shownCharacter(s);
        char encoded[4];
        const auto size = static_cast<std::size_t>(encodeUtf8(character.shown, encoded));
        if (written + size >= room) {
            break; // no room for it and the terminating NUL
        }
        std::memcpy(out + written, encoded, size);
        written += size;
        s += character.length;
    }
    out[written] = '\0';
}

std::string asUtf8(const std::string& text)
{
    std::string utf8;
    for (std::size_t at = 0; at < text.size();) {
        const ShownCharacter character = shownCharacter(text.c_str() + at);
        char encoded[4];
        const int size = character.utf8 ? character.length : encodeUtf8(character.read, encoded);
        utf8.append(character.utf8 ? text.c_str() + at : encoded, static_cast<std::size_t>(size));
        at += static_cast<std::size_t>(character.length);
    }
    return utf8;
}

std::string drawnText(const std::string& text)
{
    // The final line feed ends the last line; it starts no empty one after it.
    const std::size_t end = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
    std::string drawn;
    std::size_t start = 0;
    while (true) {
        const std::size_t lineEnd = std::min(text.find('\n', start), end);
        std::size_t first = start;
        std::size_t last = lineEnd;
        while (first < last && text[first] == ' ') {
            first++;
        }
        while (last > first && text[last - 1] == ' ') {
            last--;
        }
        drawn.append(text, first, last - first);
        if (lineEnd == end) {
            return drawn;
        }
        drawn += '\n';
        start = lineEnd + 1;
    }
}

std::string withAuthorSetApart(const std::string& drawn)
{
    // The program puts an empty line between the saying and the author; either may hold
    // empty lines of its own ("#"), but an author rarely does, so the last is taken.
    const std::size_t empty = drawn.rfind("\n\n");
    if (empty == std::string::npos) {
        return drawn;
    }
    const std::string author = drawn.substr(empty + 2);
    if (author.find_first_not_of(" \t\n") == std::string::npos) {
        return drawn.substr(0, empty);
    }
    // Dashes that already mark an attribution: "-" and "--", the Unicode hyphens and dashes
    // (U+2010 to U+2015), and "~".
    const char32_t first = shownCharacter(author.c_str()).read;
    const bool dashed = first == '-' || first == '~' || (first >= 0x2010 && first <= 0x2015);
    return drawn.substr(0, empty + 2) + (dashed ? "" : AUTHOR_DASH) + author;
}

} // namespace platform
