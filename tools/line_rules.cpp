// How a line of a quotation reads to a person: lengths as a reader counts them, sentences,
// names, drawings, and prose told from verse.
#include "line_rules.h"

#include "display_text.h"

#include <algorithm>
#include <cstring>

namespace quotefile {

namespace {

// The characters of `text` in turn, as UTF-8 or else as Windows-1252, as a box shows them.
template <typename Visit> void forEachCharacter(const std::string& text, Visit visit)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            visit(char32_t{byte}); // ASCII, as most of the text is
            at++;
            continue;
        }
        const platform::ShownCharacter character = platform::shownCharacter(text.c_str() + at);
        visit(character.read);
        at += static_cast<std::size_t>(character.length);
    }
}

// Whether a terminal gives `c` two columns: the wide and full-width characters of East Asian
// scripts, and the emoji that are drawn as pictures.
bool isWide(char32_t c)
{
    if (c < 0x1100) {
        return false; // as every Latin, Greek and Cyrillic letter: the common case first
    }
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool isLetter(char32_t c)
{
    const bool drawing = c >= 0x2500 && c <= 0x25FF; // box drawing, blocks, shapes
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x80 && !drawing);
}

// Letters and digits: what text is made of, and a drawing is not.
bool isAlphanumeric(char32_t c)
{
    return isLetter(c) || (c >= '0' && c <= '9');
}

// Whether `text` starts with a quotation mark that opens what someone says.
bool opensAQuotation(const std::string& text)
{
    for (const char* mark : {"\"", "\xE2\x80\x9C", "\xE2\x80\x9E", "\xC2\xAB", "\xE2\x80\x98"}) {
        if (text.rfind(mark, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Whether `c` is a capital letter: of the Latin, Greek and Cyrillic alphabets, the scripts
// with capitals that the collections are written in.
bool isCapital(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
           (c >= 0x100 && c <= 0x17F && c % 2 == 0) || (c >= 0x391 && c <= 0x3A9) ||
           (c >= 0x400 && c <= 0x42F);
}

// Whether `c` is a small letter of those alphabets.
bool isSmall(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7) ||
           (c >= 0x100 && c <= 0x17F && c % 2 == 1) || (c >= 0x3AC && c <= 0x3CE) ||
           (c >= 0x430 && c <= 0x45F);
}

bool isBlank(char32_t c)
{
    return c == ' ' || c == '\t';
}

// `text` without the blanks at its ends.
std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// `text` without its blanks at the end and the closing quotation marks and brackets that may
// follow a sentence's end.
std::string withoutClosingMarks(std::string text)
{
    text = trimmed(text);
    for (bool removed = true; removed;) {
        removed = false;
        for (const char* mark :
             {"\"", "'", ")", "]", "\xE2\x80\x9D", "\xE2\x80\x99", "\xC2\xBB", "\x94"}) {
            const std::size_t size = std::strlen(mark);
            if (text.size() > size && text.compare(text.size() - size, size, mark) == 0) {
                text.erase(text.size() - size);
                removed = true;
            }
        }
    }
    return text;
}

bool endsWithAny(const std::string& text, std::initializer_list<const char*> marks)
{
    return std::any_of(marks.begin(), marks.end(), [&](const char* mark) {
        const std::size_t size = std::strlen(mark);
        return text.size() >= size && text.compare(text.size() - size, size, mark) == 0;
    });
}

// The first character of `text`, or 0 when it is empty.
char32_t firstCharacter(const std::string& text)
{
    return text.empty() ? 0 : platform::shownCharacter(text.c_str()).read;
}

// The last character of `text`, or 0 when it is empty.
char32_t lastCharacter(const std::string& text)
{
    std::size_t at = text.size();
    while (at > 0 && (static_cast<unsigned char>(text[at - 1]) & 0xC0) == 0x80) {
        at--;
    }
    return at == 0 ? 0 : platform::shownCharacter(text.c_str() + at - 1).read;
}

// The first letter or digit of `text`, after the quotation marks and brackets that may open
// it; 0 when it has none.
char32_t firstAlphanumeric(const std::string& text)
{
    char32_t first = 0;
    forEachCharacter(text, [&](char32_t c) {
        if (first == 0 && isAlphanumeric(c)) {
            first = c;
        }
    });
    return first;
}

// A line of a paragraph as the box gets it: no indent, no blanks at the end, each tab a space.
std::string setLine(const std::string& line)
{
    std::string text = trimmed(line);
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// The columns of the first word of `text`; of its first character in a script written
// without spaces, where a line may break between any two.
int firstWordColumns(const std::string& text)
{
    if (isWide(firstCharacter(text))) {
        return 2;
    }
    return columnsOf(text.substr(0, text.find(' ')));
}

} // namespace

int charactersIn(const std::string& text)
{
    int characters = 0;
    forEachCharacter(text, [&](char32_t) { characters++; });
    return characters;
}

int columnsOf(const std::string& text)
{
    int columns = 0;
    forEachCharacter(text, [&](char32_t c) { columns += isWide(c) ? 2 : 1; });
    return columns;
}

int wordsIn(const std::string& text)
{
    int words = 0;
    bool inWord = false;
    forEachCharacter(text, [&](char32_t c) {
        words += !isBlank(c) && !inWord ? 1 : 0;
        inWord = !isBlank(c);
    });
    return words;
}

int indentOf(const std::string& line)
{
    int columns = 0;
    for (const char c : line) {
        if (c == ' ') {
            columns++;
        } else if (c == '\t') {
            columns = columns / 8 * 8 + 8;
        } else {
            break;
        }
    }
    return columns;
}

bool endsASentence(const std::string& text)
{
    return endsWithAny(withoutClosingMarks(text), {".", "!", "?", "\xE2\x80\xA6", "\xE3\x80\x82",
                                                   "\xEF\xBC\x81", "\xEF\xBC\x9F"});
}

bool endsAClause(const std::string& text)
{
    return endsWithAny(withoutClosingMarks(text), {",", ";", ":", "\xEF\xBC\x8C", "\xEF\xBC\x9B",
                                                   "\xEF\xBC\x9A", "\xE3\x80\x81"});
}

bool looksLikeSaying(const std::string& text)
{
    const std::string core = withoutClosingMarks(text);
    const int words = wordsIn(core);
    return (endsASentence(core) && (words >= SENTENCE_LEAST_WORDS || words == 1)) ||
           endsAClause(core) || charactersIn(core) > SAYING_LEAST_CHARACTERS;
}

bool looksLikeName(const std::string& text)
{
    const std::string core = withoutClosingMarks(text);
    return !core.empty() && !looksLikeSaying(core) && !endsASentence(core) &&
           wordsIn(core) <= NAME_MOST_WORDS && charactersIn(core) <= NAME_MOST_CHARACTERS;
}

bool continuesTheSentence(const std::string& first, const std::string& second)
{
    if (endsASentence(first)) {
        return false;
    }
    return endsAClause(first) || isSmall(firstAlphanumeric(second));
}

bool isANumberAlone(const std::string& text)
{
    const std::string number = trimmed(text);
    return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
}

double lettersIn(const std::string& text)
{
    int letters = 0;
    int others = 0;
    forEachCharacter(text, [&](char32_t c) {
        if (!isBlank(c)) {
            others++;
            letters += isAlphanumeric(c) ? 1 : 0;
        }
    });
    return others == 0 ? 0 : static_cast<double>(letters) / others;
}

bool startsAnItem(const std::string& line)
{
    const std::string text = trimmed(line);
    if (text.empty()) {
        return false;
    }
    const auto startsWith = [&](const char* start) { return text.rfind(start, 0) == 0; };
    // Dashes of dialogue, bullets.
    for (const char* mark :
         {"- ", "-- ", "\xE2\x80\x94", "\xE2\x80\x93", "* ", "+ ", "\xE2\x80\xA2", "\xC2\xB7"}) {
        if (startsWith(mark)) {
            return true;
        }
    }
    // A number or a letter that counts the items: "2. ", "b) ".
    std::size_t at = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        at++;
    }
    if (at == 0 && text.size() >= 2 && text[0] >= 'a' && text[0] <= 'z' && text[1] == ')') {
        at = 1;
    }
    if (at > 0 && at + 1 < text.size() && (text[at] == '.' || text[at] == ')') &&
        text[at + 1] == ' ') {
        return true;
    }
    // A speaker's name, as in a chat ("<nick> ") or a play ("Q: ", "Mrs. Smith: ").
    const std::size_t nick = text.find("> ");
    if (text[0] == '<' && nick != std::string::npos && nick < 20 &&
        text.substr(0, nick).find(' ') == std::string::npos) {
        return true;
    }
    // Each word of the name starts with a capital, as a name's do; "Vorzüge haben:" goes on.
    const std::size_t colon = text.find(':');
    const bool blankAfter =
        colon + 1 < text.size() && (text[colon + 1] == ' ' || text[colon + 1] == '\t');
    if (colon == std::string::npos || colon == 0 || !blankAfter) {
        return false;
    }
    const std::string name = text.substr(0, colon);
    bool capitals = true;
    for (std::size_t word = 0; word != std::string::npos;) {
        capitals = capitals && isCapital(firstCharacter(name.substr(word)));
        word = name.find(' ', word);
        word = word == std::string::npos ? word : word + 1;
    }
    return capitals && wordsIn(name) <= 2 && charactersIn(name) <= 20;
}

bool isVerse(const std::vector<std::string>& paragraph)
{
    for (std::size_t at = 1; at < paragraph.size(); at++) {
        const std::string& before = paragraph[at - 1];
        if (!isCapital(firstAlphanumeric(paragraph[at])) ||
            !(endsAClause(before) || endsASentence(before))) {
            return false;
        }
    }
    return paragraph.size() > 1;
}

bool isInColumns(const std::string& line)
{
    const auto hasGap = [](const std::string& text) {
        return text.find(std::string(COLUMN_GAP, ' ')) != std::string::npos ||
               text.find('\t') != std::string::npos;
    };
    std::string text = trimmed(line);
    if (!hasGap(text)) {
        return false;
    }
    const std::size_t mark = text.find_first_of(" \t");
    if (startsAnItem(text) && mark != std::string::npos) {
        // The blanks after an item's mark or a speaker's name only set its text apart.
        text = trimmed(text.substr(mark));
    }
    return hasGap(text);
}

std::vector<std::string> reflowed(const std::vector<std::string>& paragraph)
{
    // Each line as the box gets it, and the column the editor filled to: the widest line that
    // an editor could have filled.
    std::vector<std::string> set;
    std::vector<int> columns;
    int fillColumn = 0;
    for (const std::string& line : paragraph) {
        set.push_back(setLine(line));
        columns.push_back(columnsOf(set.back()));
        if (columns.back() <= FILLED_MOST_COLUMNS) {
            fillColumn = std::max(fillColumn, columns.back());
        }
    }
    if (paragraph.size() < 2 || fillColumn < FILLED_LEAST_COLUMNS || isVerse(paragraph) ||
        std::any_of(paragraph.begin(), paragraph.end(), isInColumns)) {
        return set;
    }
    const auto isText = [](const std::string& text) {
        return lettersIn(text) >= TEXT_LEAST_LETTERS;
    };
    // A hanging paragraph: every line after the first indented alike, further than the first.
    bool hangs = indentOf(paragraph[1]) > indentOf(paragraph[0]);
    for (std::size_t at = 2; hangs && at < paragraph.size(); at++) {
        hangs = indentOf(paragraph[at]) == indentOf(paragraph[1]);
    }
    std::vector<std::string> lines = {set[0]};
    std::size_t start = 0; // the line that began the last of `lines`
    for (std::size_t at = 1; at < paragraph.size(); at++) {
        const std::string& line = set[at];
        const std::string& previous = set[at - 1];
        // An editor breaks a line where its next word would not fit.
        const bool filled = columns[at - 1] <= FILLED_MOST_COLUMNS &&
                            columns[at - 1] + 1 + firstWordColumns(line) > fillColumn - FILL_SLACK;
        // A line goes on at the indent of the one before it, after a paragraph's first line
        // indented further, or less where the first goes on into it (a hanging paragraph; a
        // line set in after a sentence is a note of its own), or under the text of an item,
        // indented further than its mark.
        const int indent = indentOf(paragraph[at]);
        const int indentBefore = indentOf(paragraph[at - 1]);
        const bool continues =
            indent == indentBefore || (at == 1 && indentBefore > indent) ||
            (at == 1 && hangs && !endsASentence(previous)) ||
            (startsAnItem(paragraph[start]) && indent > indentOf(paragraph[start]) &&
             (at == start + 1 || indent == indentBefore));
        // A quotation that opens after a sentence is someone else speaking.
        const bool answers = opensAQuotation(line) && endsASentence(previous);
        if (filled && continues && !answers && !startsAnItem(paragraph[at]) && isText(previous) &&
            isText(line)) {
            // Characters of a script without spaces run on without one.
            const bool wide = isWide(lastCharacter(previous)) && isWide(firstCharacter(line));
            lines.back() += (wide ? "" : " ") + line;
        } else {
            lines.push_back(line);
            start = at;
        }
    }
    return lines;
}

} // namespace quotefile
