// What the POSIX box decides on its own: where it looks for the windowed box module (by
// absolute path only, beside the executable or under its installed prefix), and what follows
// from what a window process reported.
#include "message_box_posix.h"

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

// A stage counts only when it is the next one in order; the box's end and unknown bytes leave
// the count as it was.
TEST(WindowProcessReports, CountAStageOnlyWhenItIsTheNextInOrder)
{
    const struct {
        std::size_t reached;
        char report;
        std::size_t after;
    } cases[] = {
        {0, 'l', 1}, {1, 'a', 2}, {2, 's', 3}, // the stages in order
        {0, 'a', 0}, {0, 's', 0}, {1, 's', 1}, // a stage out of order
        {1, 'l', 1}, {2, 'a', 2}, {3, 's', 3}, // a stage told twice
        {0, 'd', 0}, {2, 'b', 2}, {1, 'x', 1}, // an end, or a byte that means nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::stagesAfter(c.reached, c.report), c.after)
            << c.reached << " then '" << c.report << "'";
    }
}

// Every stage a window process can reach, with every way its reports can end.
TEST(WindowProcessReports, DecideHowTheBoxEnded)
{
    using platform::ReportsEnd;
    using Outcome = platform::WindowOutcome;
    constexpr ReportsEnd ENDS[] = {ReportsEnd::DISMISSED, ReportsEnd::DISPLAY_BUSY,
                                   ReportsEnd::CLOSED, ReportsEnd::TIMED_OUT};
    // One row for each number of stages reached: nothing yet, the module loaded, the display
    // answered, the window shown; one column for each end above.
    const Outcome expected[4][4] = {
        // Nothing reported: the module did not load, so no later start would show a window.
        {Outcome::DISMISSED, Outcome::TRY_AGAIN, Outcome::NO_WINDOW, Outcome::NO_WINDOW},
        // No display answered in time, or none would take a window.
        {Outcome::DISMISSED, Outcome::TRY_AGAIN, Outcome::NO_WINDOW, Outcome::NO_WINDOW},
        // Qt ended once the display had answered: it may do better again, but one that hung
        // would hang again.
        {Outcome::DISMISSED, Outcome::TRY_AGAIN, Outcome::TRY_AGAIN, Outcome::NO_WINDOW},
        // The window was up: anything but its dismissal lost it, and no second one comes.
        {Outcome::DISMISSED, Outcome::LOST_AFTER_SHOWN, Outcome::LOST_AFTER_SHOWN,
         Outcome::LOST_AFTER_SHOWN},
    };
    for (std::size_t reached = 0; reached < 4; reached++) {
        for (std::size_t end = 0; end < 4; end++) {
            EXPECT_EQ(platform::windowOutcome(reached, ENDS[end]), expected[reached][end])
                << reached << " stages, end " << end;
        }
    }
}
