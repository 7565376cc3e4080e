// Text between the program's UTF-8 and the UTF-16 that Windows' wide calls take, so that any
// name or message works whatever the code page.
#pragma once

#include <string>

#include <windows.h>

namespace platform {

/// `text`, UTF-8, as UTF-16.
inline std::wstring utf16(const std::string& text)
{
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, converted.data(), length);
    return converted;
}

/// The `length` UTF-16 units at `text` as UTF-8.
inline std::string utf8(const wchar_t* text, int length)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, converted.data(), size, nullptr, nullptr);
    return converted;
}

} // namespace platform
