// The terminal box: what a message box shows, written as text where no window can be shown.
#include "display_text.h"
#include "message_box.h"
#include "platform.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <string>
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

// Writes the caption on a line of its own, then the text, ending in a line feed.
void writeBox(std::FILE* out, const char* caption, const char* text)
{
    const std::size_t length = std::strlen(text);
    std::fputs(caption, out);
    std::fputc('\n', out);
    std::fwrite(text, 1, length, out);
    if (length > 0 && text[length - 1] != '\n') {
        std::fputc('\n', out);
    }
    std::fflush(out); // a failed write is noticed at exit
}

} // namespace

void showTerminalBox(const char* text, const char* caption, unsigned style)
{
    // Errors go where scripts expect them.
    const bool error = (style & MB_ICONHAND) != 0;
    std::FILE* out = error ? stderr : stdout;
    // A quotation on a terminal is centred as the window centres it. Into a pipe or a file,
    // or where columns are not known, the text is written as the program laid it out, and
    // with no memory of its own, so that a box comes even when none is left.
    if (!error && isUtf8Terminal(out)) {
        writeBox(out, caption, centredByColumns(drawnText(text)).c_str());
    } else {
        writeBox(out, caption, text);
    }
}

} // namespace platform
