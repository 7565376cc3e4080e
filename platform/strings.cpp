// Decimal conversion and the string functions the program uses.
#include "platform.h"

#include <climits>
#include <cstring>

namespace platform {

int atoi(const char* text)
{
    // The white space of the C locale, as the C library's atoi skips it.
    while (*text != '\0' && std::strchr(WHITE_SPACE, *text) != nullptr) {
        text++;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        text++;
    }
    // Collect the digits as a magnitude that saturates, so that no count wraps around.
    long long magnitude = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        if (magnitude <= INT_MAX) {
            magnitude = magnitude * 10 + (*text - '0');
        }
    }
    if (negative) {
        return magnitude > INT_MAX ? INT_MIN : -static_cast<int>(magnitude);
    }
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

char* strcpy(char* to, const char* from)
{
    return std::strcpy(to, from);
}

char* strcat(char* to, const char* from)
{
    return std::strcat(to, from);
}

int strlen(const char* text)
{
    return static_cast<int>(std::strlen(text));
}

} // namespace platform
