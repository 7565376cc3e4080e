// The tools' platform parts on Windows: output written as bytes, without the C library's LF to
// CR LF, to a console told that they are UTF-8; the system's words for a failure; and text
// converted to UTF-8 from a code page.
#include "tool_io.h"
#include "utf16_win32.h"

#include <cstdio>
#include <cwchar>
#include <fcntl.h>
#include <io.h>

#include <windows.h>

#include <shellapi.h> // after windows.h, which it needs

namespace quotefile {

void prepareOutput()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

std::vector<std::string> commandLineArguments(int, char**)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> converted;
    for (int k = 0; arguments != nullptr && k < count; k++) {
        converted.push_back(
            platform::utf8(arguments[k], static_cast<int>(std::wcslen(arguments[k]))));
    }
    LocalFree(arguments);
    return converted;
}

std::string systemErrorText()
{
    wchar_t text[512];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, GetLastError(), 0, text, 512, nullptr);
    std::string message = platform::utf8(text, static_cast<int>(length));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return message.empty() ? "unknown error" : message;
}

bool toUtf8(const std::string& encoding, std::string& bytes, std::string& reason,
            long long /*offset: Windows does not say which byte*/)
{
    // Windows converts from its code pages, named by number ("1251", "CP1251", "windows-1251").
    std::string number = encoding;
    for (const char* prefix : {"windows-", "WINDOWS-", "CP", "cp"}) {
        if (number.rfind(prefix, 0) == 0) {
            number = number.substr(std::string(prefix).size());
        }
    }
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        number.size() > 5) {
        reason = "Windows converts from code pages, given by their number";
        return false;
    }
    const auto codePage = static_cast<UINT>(std::stoul(number));
    const int size = static_cast<int>(bytes.size());
    const int wide =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (wide == 0 && size > 0) {
        reason = systemErrorText();
        return false;
    }
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), wide);
    bytes = platform::utf8(text.data(), wide);
    return true;
}

} // namespace quotefile
