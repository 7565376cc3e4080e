// Waiting in a test for a state it needs, for as long as only a hang would take.
#pragma once

#include "message_box_posix.h"

#include <chrono>
#include <thread>

/// How long a test waits for what a working program or display server does (a window shown,
/// a server answering, a program ending) before it counts it as not done: as long as the
/// program gives its window process to show a window before it gives up on it, so that a
/// machine however loaded fails no test for time alone, and a hang still fails its test.
constexpr std::chrono::milliseconds UNTIL_HUNG =
    platform::MODULE_LOAD_TIME + platform::DISPLAY_ANSWER_TIME + platform::WINDOW_SHOW_TIME;

/// Waits for `ready` to hold, asking every 10 ms for up to `limit` of wall-clock time
/// (UNTIL_HUNG unless told), however long each asking takes; returns whether it held.
template <typename Condition>
bool waitFor(Condition ready, std::chrono::milliseconds limit = UNTIL_HUNG)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
