// The platform's box on Windows: the real MessageBoxW, with the text shown as it is on
// every other platform and converted to UTF-16 only here.
#include "message_box.h"
#include "utf16_win32.h"

#include <windows.h>

namespace platform {

void showPlatformBox(const char* text, const char* caption, unsigned style)
{
    // The program's styles carry the values of the Windows flags of the same names, which
    // this file sees as the macros of <windows.h>. Other bits are not passed on.
    const UINT flags = (style & MB_ICONHAND) != 0 ? MB_ICONHAND : MB_OK;
    MessageBoxW(nullptr, utf16(text).c_str(), utf16(caption).c_str(), flags);
}

} // namespace platform
