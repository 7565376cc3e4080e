// The tools' output on POSIX systems: the bytes written are what a terminal or file gets.
#include "tool_io.h"

namespace quotefile {

void prepareOutput() {}

} // namespace quotefile
