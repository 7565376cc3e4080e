// The terminal box's columns on POSIX systems: a UTF-8 terminal's, as wcwidth counts them,
// and the text wrapped to fit them.
#include "display_text.h"
#include "message_box_terminal.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <new>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The most columns a line of the text takes, as a line of reading text holds 66 characters;
// and a tab's stops.
constexpr int MEASURE = 66;
constexpr int TAB_COLUMNS = 8;

// Whether `out` is a terminal that shows UTF-8, whose columns are then known.
bool isUtf8Terminal(std::FILE* out)
{
    return isatty(fileno(out)) == 1 && std::setlocale(LC_CTYPE, "") != nullptr &&
           std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// The columns a terminal gives `line`, as wcwidth counts them: East Asian wide characters and
// emoji two, combining marks none. The text is well-formed UTF-8 (displayText).
int columns(const std::string& line)
{
    std::mbstate_t state{};
    int width = 0;
    for (std::size_t at = 0; at < line.size();) {
        wchar_t character = 0;
        const std::size_t length = std::mbrtowc(&character, &line[at], line.size() - at, &state);
        if (length == 0 || length > line.size() - at) {
            break;
        }
        width += std::max(wcwidth(character), 0);
        at += length;
    }
    return width;
}

// `line` with each tab turned into the spaces up to the next multiple of 8 columns, as a
// terminal shows it from the line's start: centred, a tab would move with the line.
std::string withTabsExpanded(const std::string& line)
{
    std::string expanded;
    int column = 0;
    for (std::size_t at = 0, start = 0; at <= line.size(); at++) {
        if (at == line.size() || line[at] == '\t') {
            const std::string run = line.substr(start, at - start);
            expanded += run;
            column += columns(run);
            if (at < line.size()) {
                const int next = (column / TAB_COLUMNS + 1) * TAB_COLUMNS;
                expanded.append(static_cast<std::size_t>(next - column), ' ');
                column = next;
            }
            start = at + 1;
        }
    }
    return expanded;
}

// How many bytes of `word` fill at most `width` columns, at least one character's.
std::size_t bytesWithin(const std::string& word, int width)
{
    std::mbstate_t state{};
    int taken = 0;
    std::size_t at = 0;
    while (at < word.size()) {
        wchar_t character = 0;
        const std::size_t length = std::mbrtowc(&character, &word[at], word.size() - at, &state);
        if (length == 0 || length > word.size() - at) {
            break;
        }
        const int next = taken + std::max(wcwidth(character), 0);
        if (next > width && at > 0) {
            break;
        }
        taken = next;
        at += length;
    }
    return at;
}

// The words of `line`, between its spaces: a run of spaces breaks as one.
std::vector<std::string> wordsOf(const std::string& line)
{
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) {
            words.push_back(line.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

// `line` set in lines no wider than `width` columns, each as full as it can be: broken at
// spaces, and inside a word only where the word alone is wider.
std::vector<std::string> setInLines(const std::string& line, int width)
{
    std::vector<std::string> lines;
    std::string current;
    for (std::string word : wordsOf(line)) {
        if (!current.empty() && columns(current) + 1 + columns(word) <= width) {
            current += ' ' + word;
            continue;
        }
        if (!current.empty()) {
            lines.push_back(current);
        }
        while (columns(word) > width) {
            const std::size_t cut = bytesWithin(word, width);
            if (cut == word.size()) {
                break; // one character wider than the line: it is a line of its own
            }
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        current = word;
    }
    lines.push_back(current);
    return lines;
}

// `line` in as few lines of at most `width` columns as it takes, all of about the same
// length: the narrowest width that keeps that number of lines, and never narrower than its
// widest word that fits, so that no such word is broken.
std::vector<std::string> balancedLines(const std::string& line, int width)
{
    const std::vector<std::string> full = setInLines(line, width);
    if (full.size() < 2) {
        return full;
    }
    int widestWord = 1;
    for (const std::string& word : wordsOf(line)) {
        widestWord = std::max(widestWord, columns(word));
    }
    int tooNarrow = std::min(widestWord, width) - 1;
    int wideEnough = width;
    while (wideEnough - tooNarrow > 1) {
        const int middle = (tooNarrow + wideEnough) / 2;
        if (setInLines(line, middle).size() > full.size()) {
            tooNarrow = middle;
        } else {
            wideEnough = middle;
        }
    }
    return setInLines(line, wideEnough);
}

// The columns the text may take: the terminal's, or as COLUMNS says, and no more than a line of
// reading text holds.
int widthOf(std::FILE* out)
{
    winsize size{};
    int width = 0;
    if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        width = size.ws_col;
    } else if (const char* columnsSet = std::getenv("COLUMNS")) {
        width = std::atoi(columnsSet);
    }
    return width > 0 ? std::min(width, MEASURE) : MEASURE;
}

// The drawn lines, each longer than `width` columns set in balanced lines within it, then each
// centred against the widest by its columns, as the window centres them by their width in its
// font.
std::string centredByColumns(const std::string& drawn, int width)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = 0; end != std::string::npos; start = end + 1) {
        end = drawn.find('\n', start);
        const std::string line = withTabsExpanded(drawn.substr(start, end - start));
        for (const std::string& set :
             columns(line) > width ? balancedLines(line, width) : std::vector{line}) {
            lines.push_back(set);
        }
    }
    std::vector<int> widths;
    for (const std::string& line : lines) {
        widths.push_back(columns(line));
    }
    const int widest = *std::max_element(widths.begin(), widths.end());
    std::string centred;
    for (std::size_t k = 0; k < lines.size(); k++) {
        if (!lines[k].empty()) {
            centred.append(static_cast<std::size_t>((widest - widths[k]) / 2), ' ');
        }
        centred += lines[k] + '\n';
    }
    return centred;
}

} // namespace

bool centredForTerminal(std::FILE* out, const char* text, std::string& centred)
{
    if (!isUtf8Terminal(out)) {
        return false;
    }
    // Centring takes memory; with none left the box is still shown, as the text is laid out.
    try {
        centred = centredByColumns(withAuthorSetApart(drawnText(text)), widthOf(out));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace platform
