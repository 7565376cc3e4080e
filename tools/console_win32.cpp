// The tools' output on Windows: written as bytes, without the C library's LF to CR LF, and a
// console told that they are UTF-8.
#include "tool_io.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include <windows.h>

namespace quotefile {

void prepareOutput()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

} // namespace quotefile
