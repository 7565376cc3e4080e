// The decimal conversion that reads the count line.
#include "platform.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// One case for platform::atoi: the input and the int it must return. The text must not be null,
// since PrintTo builds a std::string from it.
struct Conversion {
    const char* text;
    int value;

    // GoogleTest finds this friend by argument-dependent lookup and prints the parameter with it
    // instead of the struct's raw bytes. Going through std::string quotes the text and escapes
    // control characters such as "\v".
    friend void PrintTo(const Conversion& param, std::ostream* os)
    {
        *os << testing::PrintToString(std::string(param.text));
    }
};

class Atoi : public testing::TestWithParam<Conversion> {};

TEST_P(Atoi, ReadsTheLeadingNumber)
{
    EXPECT_EQ(platform::atoi(GetParam().text), GetParam().value);
}

// White space and one sign may precede the digits, and reading stops at the first other character,
// so "12abc" gives 12. 70000 must come back whole; cut to 16 bits it would be 4464.
INSTANTIATE_TEST_SUITE_P(Counts, Atoi,
                         testing::Values(Conversion{"3\n", 3}, Conversion{"3 word\n", 3},
                                         Conversion{"  +2\n", 2}, Conversion{"\t 7", 7},
                                         Conversion{"-5\n", -5}, Conversion{"0042", 42},
                                         Conversion{"12abc", 12}, Conversion{"40000", 40000},
                                         Conversion{"70000", 70000}, Conversion{"\v2", 2},
                                         Conversion{"\f2", 2}, Conversion{"\r2", 2},
                                         Conversion{"\n2", 2}, Conversion{" \r\t\v-4", -4}));

// A digit must directly follow the sign, so "+-3" and "- 3" give 0. The literals are split because
// a hex escape takes in every hex digit after it: "\x1A3" would be a single escape.
INSTANTIATE_TEST_SUITE_P(NoDigits, Atoi,
                         testing::Values(Conversion{"", 0}, Conversion{"\n", 0},
                                         Conversion{"abc", 0}, Conversion{"+-3", 0},
                                         Conversion{"- 3", 0}, Conversion{"+\r3", 0},
                                         Conversion{"\x1A"
                                                    "3",
                                                    0},
                                         Conversion{"\xA0"
                                                    "3",
                                                    0},
                                         Conversion{"\xEF\xBB\xBF"
                                                    "3",
                                                    0}));

// Values out of range clamp to the nearest limit and do not wrap: 4294967299 is 2^32 + 3, which
// would wrap to 3.
INSTANTIATE_TEST_SUITE_P(Saturates, Atoi,
                         testing::Values(Conversion{"2147483647", INT_MAX},
                                         Conversion{"2147483648", INT_MAX},
                                         Conversion{"4294967299", INT_MAX},
                                         Conversion{"99999999999999999999999999", INT_MAX},
                                         Conversion{"-2147483648", INT_MIN},
                                         Conversion{"-99999999999999999999999999", INT_MIN}));

} // namespace
