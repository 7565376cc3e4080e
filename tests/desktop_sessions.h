// The desktops people run, started headless for end-to-end tests, each on its own and stopped
// with the test: GNOME Shell (a Wayland session, with its X server or without) and KWin on an
// X server. A test of a desktop runs only where its package is installed.
#pragma once

#include "display_servers.h"

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

/// Whether `program` is installed in /usr/bin.
inline bool installed(const std::string& program)
{
    return access(("/usr/bin/" + program).c_str(), X_OK) == 0;
}

/// The four whole numbers of a rectangle: X, Y, WIDTH, HEIGHT.
using Rectangle = std::map<std::string, int>;

/// The kinds of GNOME session: on Wayland with its X server (Xwayland) for X11 programs, as
/// GNOME's default session has it, on Wayland alone, and on X11.
enum class GnomeSession { WAYLAND, WAYLAND_WITHOUT_X11, X11 };

/// GNOME Shell as a headless session of `kind` on a 1920×1080 screen (a virtual monitor, or an
/// Xvfb of its own), with a system and a session bus of its own. Its unsafe mode lets a test
/// ask it anything in JavaScript (org.gnome.Shell.Eval), as the desktop sees it: its windows,
/// their frames, the overview.
class GnomeShell {
  public:
    explicit GnomeShell(GnomeSession kind)
        : systemBus_(bus(runtime_, "system"), {"/", {"PATH=/usr/bin:/bin"}, std::chrono::hours(1)}),
          sessionBus_(bus(runtime_, "session"),
                      {"/", {"PATH=/usr/bin:/bin"}, std::chrono::hours(1)}),
          x_(kind == GnomeSession::X11 ? std::make_unique<XServer>(std::vector<std::string>{
                                             "-screen", "0", "1920x1080x24"})
                                       : nullptr),
          shell_(command(kind), {"/", shellEnvironment(), std::chrono::hours(1)})
    {
        // The shell is up once it answers, and has finished starting.
        started_ = waitFor([this] { return eval("Main.layoutManager._startingUp") == "false"; });
        if (x_ != nullptr) {
            xDisplay_ = x_->display();
        } else if (kind == GnomeSession::WAYLAND) {
            waitFor([this] { return !eval("GLib.getenv('DISPLAY') ?? ''").empty(); });
            xDisplay_ = eval("GLib.getenv('DISPLAY')");
            xAuthority_ = eval("GLib.getenv('XAUTHORITY')");
        }
        wayland_ = kind != GnomeSession::X11;
    }

    /// Whether the shell started and answers.
    bool started() const { return started_; }

    /// What the JavaScript `expression` evaluates to in the shell, as JSON without the quotes
    /// of a string; empty when the shell does not answer or the expression fails.
    std::string eval(const std::string& expression) const
    {
        const ProcessResult call = runProcess(
            {"gdbus", "call", "--address", sessionAddress(), "--dest", "org.gnome.Shell",
             "--object-path", "/org/gnome/Shell", "--method", "org.gnome.Shell.Eval", expression},
            {"/", {"PATH=/usr/bin:/bin"}, std::chrono::seconds(10)});
        // (true, 'RESULT'): a string's own quotes come inside, as JSON.
        const std::size_t start = call.out.find("(true, '");
        const std::size_t end = call.out.rfind("')");
        if (call.exitCode != 0 || start == std::string::npos || end == std::string::npos) {
            return "";
        }
        std::string value = call.out.substr(start + 8, end - start - 8);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }

    /// JavaScript for the first window whose title is `title`, or null.
    static std::string windowTitled(const std::string& title)
    {
        return "global.get_window_actors().map(a => a.meta_window).find(w => w.get_title() === '" +
               title + "')";
    }

    /// The frame of the window titled `title` as the shell draws it (its shadow left out);
    /// empty when there is none.
    Rectangle frameOf(const std::string& title) const
    {
        return rectangle(eval(
            "(w => w ? (r => [r.x, r.y, r.width, r.height].join(' '))(w.get_frame_rect()) : '')(" +
            windowTitled(title) + ")"));
    }

    /// The part of the screen that windows may take: the screen less the top bar.
    Rectangle workArea() const
    {
        return rectangle(
            eval("(r => [r.x, r.y, r.width, r.height].join(' '))(global.workspace_manager."
                 "get_active_workspace().get_work_area_for_monitor(0))"));
    }

    /// The environment of a client of this session: both displays, as GNOME gives its
    /// applications, and what Qt needs to read from the runtime folder.
    std::vector<std::string> clientEnvironment() const
    {
        std::vector<std::string> environment = {"PATH=/usr/bin:/bin",
                                                "XDG_RUNTIME_DIR=" + runtime_.path().string(),
                                                "WAYLAND_DISPLAY=" + std::string(WAYLAND_SOCKET),
                                                "XDG_CURRENT_DESKTOP=GNOME",
                                                "XDG_SESSION_TYPE=wayland",
                                                "DBUS_SESSION_BUS_ADDRESS=" + sessionAddress()};
        if (!xDisplay_.empty()) {
            environment.push_back("DISPLAY=" + xDisplay_);
            environment.push_back("XAUTHORITY=" + xAuthority_);
        }
        return environment;
    }

    /// The environment of an X11 client of this session's X server (for xdotool).
    std::vector<std::string> x11Environment() const
    {
        return {"PATH=/usr/bin:/bin", "DISPLAY=" + xDisplay_, "XAUTHORITY=" + xAuthority_};
    }

  private:
    static constexpr const char* WAYLAND_SOCKET = "gnome-test";

    static Rectangle rectangle(const std::string& numbers)
    {
        Rectangle values;
        std::istringstream fields(numbers);
        for (const char* name : {"X", "Y", "WIDTH", "HEIGHT"}) {
            int value = 0;
            if (fields >> value) {
                values[name] = value;
            }
        }
        return values;
    }

    std::string sessionAddress() const { return "unix:path=" + runtime_ / "session-bus"; }

    // A bus of `kind` (system, session) listening in the runtime folder; the system bus lets
    // anyone say anything, as the shell asks it only for services that are not there.
    static std::vector<std::string> bus(const TempFolder& runtime, const std::string& kind)
    {
        runtime.write(kind + ".conf",
                      "<busconfig><type>" + kind + "</type><listen>unix:path=" + runtime / kind +
                          "-bus</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                          "<allow user=\"*\"/><allow own=\"*\"/>" +
                          allowEach("send_type") + allowEach("receive_type") +
                          "</policy></busconfig>");
        return {"dbus-daemon", "--nofork", "--nopidfile",
                "--config-file=" + runtime / (kind + ".conf")};
    }

    // The bus rules that allow every type of message in `direction`.
    static std::string allowEach(const std::string& direction)
    {
        std::string rules;
        for (const char* type : {"method_call", "method_return", "signal", "error"}) {
            rules += "<allow " + direction + "=\"" + type + "\"/>";
        }
        return rules;
    }

    std::vector<std::string> command(GnomeSession kind) const
    {
        waitFor([this] {
            return std::filesystem::exists(runtime_ / "system-bus") &&
                   std::filesystem::exists(runtime_ / "session-bus");
        });
        if (kind == GnomeSession::X11) {
            return {"gnome-shell", "--x11", "--display", x_->display(), "--unsafe-mode"};
        }
        std::vector<std::string> argv = {"gnome-shell",       "--headless",   "--wayland",
                                         "--wayland-display", WAYLAND_SOCKET, "--virtual-monitor",
                                         "1920x1080",         "--unsafe-mode"};
        if (kind == GnomeSession::WAYLAND_WITHOUT_X11) {
            argv.push_back("--no-x11");
        }
        return argv;
    }

    std::vector<std::string> shellEnvironment() const
    {
        std::filesystem::create_directories(runtime_.path() / "home");
        return {"PATH=/usr/bin:/bin",
                "HOME=" + runtime_ / "home",
                "XDG_RUNTIME_DIR=" + runtime_.path().string(),
                "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + runtime_ / "system-bus",
                "DBUS_SESSION_BUS_ADDRESS=" + sessionAddress(),
                "GSETTINGS_BACKEND=memory"};
    }

    TempFolder runtime_;
    ChildProcess systemBus_;
    ChildProcess sessionBus_;
    std::unique_ptr<XServer> x_; // for an X11 session
    ChildProcess shell_;
    bool started_ = false;
    bool wayland_ = true;
    std::string xDisplay_;
    std::string xAuthority_;
};

/// KWin managing an X server of its own (Xvfb, 1920×1080): it frames windows with its Breeze
/// decoration, and tells a client its frame only once the window is mapped.
class KWinX11 {
  public:
    KWinX11()
        : x_({"-screen", "0", "1920x1080x24"}),
          manager_(
              {"dbus-run-session", "--", "kwin_x11", "--replace"},
              {"/",
               {"PATH=/usr/bin:/bin", "DISPLAY=" + x_.display(), "HOME=" + home_.path().string(),
                "XDG_RUNTIME_DIR=" + home_.path().string(), "QT_QPA_PLATFORM=xcb"},
               std::chrono::hours(1)})
    {
        // KWin names itself on the root window once it manages the screen.
        started_ = waitFor([&] {
            return runProcess({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"},
                              {"/", {"PATH=/usr/bin:/bin", "DISPLAY=" + x_.display()}})
                       .out.find("window id") != std::string::npos;
        });
    }

    bool started() const { return started_; }
    const std::string& display() const { return x_.display(); }

  private:
    TempFolder home_;
    XServer x_;
    ChildProcess manager_;
    bool started_ = false;
};
