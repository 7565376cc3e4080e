// MessageBox: hands each box to the platform's back end, or to the one a test installed.
#include "message_box.h"
#include "display_text.h"
#include "platform.h"

#include <utility>

namespace platform {

namespace {
MessageBoxBackend installedBackend;
// Room for the text of any box the program shows, decoded: the longest is the quote box's,
// two reads of the quote file and the line feed between them.
constexpr std::size_t BOX_TEXT_ROOM = displayTextSize(2 * LONGEST_READ + 1);
} // namespace

void setMessageBoxBackend(MessageBoxBackend backend)
{
    installedBackend = std::move(backend);
}

int MessageBox(Handle, const char* text, const char* caption, unsigned style)
{
    if (installedBackend) {
        installedBackend(text, caption, style);
    } else {
        // Decoded once here, so that a window and the terminal box it falls back to show the
        // same text.
        showDecoded(text, caption, style, showPlatformBox);
    }
    return 1; // the OK button, the only one there is
}

void showDecoded(const char* text, const char* caption, unsigned style,
                 void (*show)(const char* text, const char* caption, unsigned style))
{
    // On the stack, so that a box comes even when no memory is left.
    char shownText[BOX_TEXT_ROOM];
    char shownCaption[BOX_TEXT_ROOM];
    displayText(text, shownText, sizeof shownText);
    displayText(caption, shownCaption, sizeof shownCaption);
    show(shownText, shownCaption, style);
}

} // namespace platform
