// The task start-up on Windows: the real WinMain passes its arguments on to winMain and
// returns its result as the exit code.
#include "test.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE hInst, HINSTANCE prev, LPSTR cmdLine, int show)
{
    return winMain(hInst, prev, cmdLine, show);
}
