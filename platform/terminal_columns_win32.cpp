// The terminal box's columns on Windows: left to the console, which gets the text as laid out.
#include "message_box_terminal.h"

namespace platform {

bool centredForTerminal(std::FILE*, const char*, std::string&)
{
    return false;
}

} // namespace platform
