// The current calendar time, which seeds the generator.
#include "platform.h"

#include <ctime>

namespace platform {

long long time()
{
    return static_cast<long long>(std::time(nullptr));
}

} // namespace platform
