// The terminal box's columns on POSIX systems: a UTF-8 terminal's, as wcwidth counts them.
#include "display_text.h"
#include "message_box.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <new>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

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

// The drawn lines, each centred against the widest by its columns, as the window centres them
// by their width in its font.
std::string centredByColumns(const std::string& drawn)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = drawn.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(drawn.substr(start, end - start));
    }
    lines.push_back(drawn.substr(start));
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
        centred = centredByColumns(drawnText(text));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace platform
