// Reading the environment the program and its window process were started with.
#pragma once

#include <cstdlib>

namespace platform {

/// Whether the environment variable `name` is set to something: an empty value is as unset.
inline bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

} // namespace platform
