// The message box back ends behind MessageBox, and how tests replace them.
#pragma once

#include <functional>

namespace platform {

/// Shows one box and returns once it has been dismissed.
using MessageBoxBackend =
    std::function<void(const char* text, const char* caption, unsigned style)>;

/// Sends every later MessageBox call to `backend`; an empty one restores the platform's box.
void setMessageBoxBackend(MessageBoxBackend backend);

/// Decodes `text` and `caption` for display (displayText) and hands them to `show`, as
/// MessageBox does for the platform's box.
void showDecoded(const char* text, const char* caption, unsigned style,
                 void (*show)(const char* text, const char* caption, unsigned style));

/// The platform's own box: a window where one can be shown, else the terminal box. The text
/// and caption come decoded for display (displayText), as UTF-8.
void showPlatformBox(const char* text, const char* caption, unsigned style);

} // namespace platform
