// Real display servers for end-to-end tests, each started on its own and stopped with the
// test: an X server (Xvfb) and a Wayland compositor (weston, headless).
#pragma once

#include "process.h"
#include "temp_folder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

/// Waits up to `tries` times 10 ms (ten seconds unless told) for `ready` to hold; returns
/// whether it did.
template <typename Condition> bool waitFor(Condition ready, int tries = 1000)
{
    for (; tries > 0; tries--) {
        if (ready()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

/// Xvfb on a display number of its own choosing.
class XServer {
  public:
    XServer()
        : server_({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                  {"/", {"PATH=/usr/bin:/bin"}})
    {
        // Xvfb writes its display number once it accepts clients.
        waitFor([this] { return server_.outputSoFar().find('\n') != std::string::npos; });
        const std::string number = server_.outputSoFar();
        display_ = ":" + number.substr(0, number.find('\n'));
    }

    /// The value for DISPLAY, such as ":1".
    const std::string& display() const { return display_; }

    /// Stops the server now, as if the display went away.
    void kill() { server_.signalGroup(SIGKILL); }

  private:
    ChildProcess server_;
    std::string display_;
};

/// weston on its headless back end, with its socket in a runtime folder of its own.
class WaylandCompositor {
  public:
    WaylandCompositor()
        : compositor_(
              {"weston", "--backend=headless-backend.so", "--socket=" + SOCKET, "--idle-time=0"},
              {"/", {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + runtime_.path().string()}})
    {
        waitFor([this] {
            return std::filesystem::exists(runtime_ / (SOCKET + ".lock")) &&
                   std::filesystem::exists(runtime_ / SOCKET);
        });
    }

    /// The values for XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
    std::string runtimeFolder() const { return runtime_.path().string(); }
    std::string socket() const { return SOCKET; }

  private:
    inline static const std::string SOCKET = "wayland-qotd-test";
    TempFolder runtime_; // 0700, as weston and its clients require
    ChildProcess compositor_;
};
