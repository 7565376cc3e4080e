// The plain-run step a byte at a time, for every processor.
#include "plain_run.h"

namespace platform {

std::size_t copyPlainRun(char* to, const unsigned char* from, std::size_t size)
{
    return copyPlainBytes(to, from, size);
}

} // namespace platform
