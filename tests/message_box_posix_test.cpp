// Where the program looks for the windowed box module: by absolute path only, beside the
// executable or under its installed prefix, wherever the executable is.
#include "message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ModuleCandidates, BesideTheExecutableAndUnderItsPrefix)
{
    const struct {
        const char* executable;
        std::vector<std::string> candidates;
    } cases[] = {
        {"/usr/bin/qotd", {"/usr/bin/qotd_qt.so", "/usr/bin/../lib/qotd/modules/qotd_qt.so"}},
        {"/home/me/qotd/build/qotd",
         {"/home/me/qotd/build/qotd_qt.so", "/home/me/qotd/build/../lib/qotd/modules/qotd_qt.so"}},
        {"/qotd",
         {"/qotd_qt.so", "/../lib/qotd/modules/qotd_qt.so"}}, // the root folder is a folder
        {"qotd", {}},                                         // never a name to search for
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::moduleCandidates(c.executable), c.candidates) << c.executable;
    }
}
