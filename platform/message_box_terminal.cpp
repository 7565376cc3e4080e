// The terminal box: what a message box shows, written as text where no window can be shown.
#include "message_box_terminal.h"
#include "platform.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace platform {

namespace {

// Writes the caption on a line of its own, then the text, ending in a line feed. Boxes on
// standard output stay in its buffer, so that many (qotd-check --all) take few writes; what
// is buffered there goes out before a box on standard error, so that both keep their order.
// A failed write is noticed at exit (allWritten).
void writeBox(std::FILE* out, const char* caption, const char* text)
{
    if (out == stderr) {
        std::fflush(stdout);
    }
    const std::size_t length = std::strlen(text);
    std::fputs(caption, out);
    std::fputc('\n', out);
    std::fwrite(text, 1, length, out);
    if (length > 0 && text[length - 1] != '\n') {
        std::fputc('\n', out);
    }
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
    std::string centred;
    if (!error && centredForTerminal(out, text, centred)) {
        writeBox(out, caption, centred.c_str());
    } else {
        writeBox(out, caption, text);
    }
}

bool allWritten(std::FILE* stream)
{
    return std::fflush(stream) == 0 && std::ferror(stream) == 0;
}

} // namespace platform
