// The desktops people run, started headless for end-to-end tests, each on its own and stopped
// with the test: GNOME Shell (a Wayland session, with its X server or without), KWin, xfwm4
// and marco on an X server, KWin on Wayland, and weston. A test of a desktop runs only where its
// package is installed.
#pragma once

#include "display_servers.h"

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

/// How long a test waits for a desktop to answer one question over D-Bus: as long as a
/// D-Bus call waits for its answer, so that only a desktop that has stopped answering fails.
constexpr std::chrono::seconds ASKING_LIMIT(25);

/// Whether `program` is installed in /usr/bin.
inline bool installed(const std::string& program)
{
    return access(("/usr/bin/" + program).c_str(), X_OK) == 0;
}

/// The four whole numbers of a rectangle: X, Y, WIDTH, HEIGHT.
using Rectangle = std::map<std::string, int>;

/// The rectangle that `numbers` gives as "X Y WIDTH HEIGHT"; empty without them.
inline Rectangle rectangleOf(const std::string& numbers)
{
    Rectangle values;
    std::istringstream fields(numbers);
    int value[4];
    if (fields >> value[0] >> value[1] >> value[2] >> value[3]) {
        values = {{"X", value[0]}, {"Y", value[1]}, {"WIDTH", value[2]}, {"HEIGHT", value[3]}};
    }
    return values;
}

/// A D-Bus bus of `kind` (system, session) of a test's own, listening in `folder`, that lets
/// anyone say anything: the desktops ask it only for services that are not there.
class PrivateBus {
  public:
    PrivateBus(const TempFolder& folder, const std::string& kind)
        : socket_(folder / (kind + "-bus")),
          daemon_(command(folder, kind, socket_),
                  {"/", {"PATH=/usr/bin:/bin"}, std::chrono::hours(1)})
    {
        waitFor([this] { return std::filesystem::exists(socket_); });
    }

    /// The value for DBUS_SESSION_BUS_ADDRESS or DBUS_SYSTEM_BUS_ADDRESS.
    std::string address() const { return "unix:path=" + socket_; }

  private:
    static std::vector<std::string> command(const TempFolder& folder, const std::string& kind,
                                            const std::string& socket)
    {
        std::string rules;
        for (const char* direction : {"send_type", "receive_type"}) {
            for (const char* type : {"method_call", "method_return", "signal", "error"}) {
                rules += "<allow " + std::string(direction) + "=\"" + type + "\"/>";
            }
        }
        folder.write(kind + ".conf", "<busconfig><type>" + kind +
                                         "</type><listen>unix:path=" + socket +
                                         "</listen><auth>EXTERNAL</auth>"
                                         "<policy context=\"default\"><allow user=\"*\"/>"
                                         "<allow own=\"*\"/>" +
                                         rules + "</policy></busconfig>");
        return {"dbus-daemon", "--nofork", "--nopidfile",
                "--config-file=" + folder / (kind + ".conf")};
    }

    const std::string socket_;
    ChildProcess daemon_;
};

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
        : systemBus_(runtime_, "system"), sessionBus_(runtime_, "session"),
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
            {"/", {"PATH=/usr/bin:/bin"}, ASKING_LIMIT});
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
        return rectangleOf(eval(
            "(w => w ? (r => [r.x, r.y, r.width, r.height].join(' '))(w.get_frame_rect()) : '')(" +
            windowTitled(title) + ")"));
    }

    /// The part of the screen that windows may take: the screen less the top bar.
    Rectangle workArea() const
    {
        return rectangleOf(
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

    std::string sessionAddress() const { return sessionBus_.address(); }

    std::vector<std::string> command(GnomeSession kind) const
    {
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
                "DBUS_SYSTEM_BUS_ADDRESS=" + systemBus_.address(),
                "DBUS_SESSION_BUS_ADDRESS=" + sessionAddress(),
                "GSETTINGS_BACKEND=memory"};
    }

    TempFolder runtime_;
    PrivateBus systemBus_;
    PrivateBus sessionBus_;
    std::unique_ptr<XServer> x_; // for an X11 session
    XDisplayProcess shell_;      // with its Xwayland
    bool started_ = false;
    bool wayland_ = true;
    std::string xDisplay_;
    std::string xAuthority_;
};

/// An X11 window manager, started as `command` with a session bus of its own (through
/// dbus-run-session), managing an X server of its own (Xvfb, 1920×1080).
class X11WindowManager {
  public:
    explicit X11WindowManager(const std::vector<std::string>& command)
        : x_({"-screen", "0", "1920x1080x24"}),
          manager_(withSessionBus(command),
                   {"/",
                    {"PATH=/usr/bin:/bin", "DISPLAY=" + x_.display(),
                     "HOME=" + home_.path().string(), "XDG_RUNTIME_DIR=" + home_.path().string(),
                     "QT_QPA_PLATFORM=xcb", "GSETTINGS_BACKEND=memory"},
                    std::chrono::hours(1)})
    {
        // A window manager names itself on the root window once it manages the screen.
        started_ = waitFor([&] {
            return runProcess({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"},
                              {"/", {"PATH=/usr/bin:/bin", "DISPLAY=" + x_.display()}})
                       .out.find("window id") != std::string::npos;
        });
    }

    bool started() const { return started_; }
    const std::string& display() const { return x_.display(); }

    /// What the window manager has written so far.
    std::string log() const { return manager_.errorsSoFar() + manager_.outputSoFar(); }

  private:
    static std::vector<std::string> withSessionBus(std::vector<std::string> command)
    {
        command.insert(command.begin(), {"dbus-run-session", "--"});
        return command;
    }

    TempFolder home_;
    XServer x_;
    ChildProcess manager_;
    bool started_ = false;
};

/// KWin managing an X server of its own: it frames windows with its Breeze decoration, and
/// tells a client its frame only once the window is mapped.
struct KWinX11 : X11WindowManager {
    static constexpr const char* PROGRAM = "kwin_x11";
    KWinX11() : X11WindowManager({PROGRAM, "--replace"}) {}
};

/// Xfce's window manager, xfwm4, which writes the active window as two values.
struct Xfwm4 : X11WindowManager {
    static constexpr const char* PROGRAM = "xfwm4";
    Xfwm4() : X11WindowManager({PROGRAM, "--replace"}) {}
};

/// MATE's window manager, marco, whose themes draw a modal dialog without buttons.
struct Marco : X11WindowManager {
    static constexpr const char* PROGRAM = "marco";
    Marco() : X11WindowManager({PROGRAM, "--replace"}) {}
};

/// KWin as a headless Wayland session (its virtual back end, 1920×1080), with a session bus of
/// its own. KWin draws the title bars of Wayland windows itself (xdg-decoration) and places
/// them; a test asks it about its windows through KWin scripts, which print to its output.
class KWinWayland {
  public:
    static constexpr const char* PROGRAM = "kwin_wayland";

    KWinWayland()
        : sessionBus_(runtime_, "session"),
          compositor_({copyWithoutCapabilities(runtime_), "--virtual", "--width", "1920",
                       "--height", "1080", "--socket", WAYLAND_SOCKET, "--no-lockscreen"},
                      {"/",
                       {"PATH=/usr/bin:/bin", "HOME=" + runtime_.path().string(),
                        "XDG_RUNTIME_DIR=" + runtime_.path().string(),
                        "DBUS_SESSION_BUS_ADDRESS=" + sessionBus_.address(),
                        "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1"},
                       std::chrono::hours(1)})
    {
        started_ = waitFor([this] { return run("say('up')") == "up\n"; });
    }

    bool started() const { return started_; }

    /// What the compositor has written so far.
    std::string log() const { return compositor_.errorsSoFar() + compositor_.outputSoFar(); }

    /// The environment of a client of this compositor.
    std::vector<std::string> clientEnvironment() const
    {
        return {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + runtime_.path().string(),
                "WAYLAND_DISPLAY=" + std::string(WAYLAND_SOCKET),
                "DBUS_SESSION_BUS_ADDRESS=" + sessionBus_.address()};
    }

    /// Runs the KWin script `source` and returns what it said with say(text), a line each.
    std::string run(const std::string& source)
    {
        const std::string name = "script" + std::to_string(++scripts_);
        runtime_.write(name + ".js", "const say = text => print('" + name + " ' + text);\n" +
                                         source + "\nsay('END');\n");
        const auto kwin = [&](const std::string& path, const std::string& method,
                              const std::vector<std::string>& arguments) {
            std::vector<std::string> argv = {
                "gdbus",    "call",         "--address",     sessionBus_.address(),
                "--dest",   "org.kde.KWin", "--object-path", path,
                "--method", method};
            argv.insert(argv.end(), arguments.begin(), arguments.end());
            return runProcess(argv, {"/", {"PATH=/usr/bin:/bin"}, ASKING_LIMIT});
        };
        if (kwin("/Scripting", "org.kde.kwin.Scripting.loadScript",
                 {runtime_ / (name + ".js"), name})
                .exitCode != 0) {
            return "";
        }
        kwin("/Scripting", "org.kde.kwin.Scripting.start", {});
        // KWin prints "js: " and the text, on its standard error.
        const std::string prefix = "js: " + name + " ";
        std::string said;
        waitFor(
            [&] {
                said.clear();
                std::istringstream lines(compositor_.errorsSoFar() + compositor_.outputSoFar());
                for (std::string line; std::getline(lines, line);) {
                    if (line.compare(0, prefix.size(), prefix) == 0) {
                        if (line.substr(prefix.size()) == "END") {
                            return true;
                        }
                        said += line.substr(prefix.size()) + "\n";
                    }
                }
                return false;
            },
            ASKING_LIMIT);
        return said;
    }

    /// JavaScript for the first window whose caption is `caption`, or undefined.
    static std::string windowCaptioned(const std::string& caption)
    {
        return "workspace.clientList().find(c => c.caption === '" + caption + "')";
    }

    /// The frame of the window captioned `caption`, title bar included; empty when there is
    /// none.
    Rectangle frameOf(const std::string& caption)
    {
        return rectangleOf(run("const c = " + windowCaptioned(caption) +
                               "; if (c) { const g = c.frameGeometry; "
                               "say([g.x, g.y, g.width, g.height].join(' ')); }"));
    }

  private:
    static constexpr const char* WAYLAND_SOCKET = "kwin-test";

    // The installed kwin_wayland carries a file capability, with which it will not start where
    // a process may not gain one; a copy carries none.
    static std::string copyWithoutCapabilities(const TempFolder& folder)
    {
        std::filesystem::copy_file("/usr/bin/kwin_wayland", folder / "kwin_wayland");
        return folder / "kwin_wayland";
    }

    TempFolder runtime_;
    PrivateBus sessionBus_;
    ChildProcess compositor_;
    bool started_ = false;
    int scripts_ = 0;
};

/// weston, the reference Wayland compositor, headless on a 1920×1080 output, with its X server
/// (Xwayland): like GNOME it draws no title bars for Wayland windows, and frames X11 ones.
class Weston {
  public:
    static constexpr const char* PROGRAM = "weston";

    Weston()
        : compositor_({"weston", "--backend=headless-backend.so", "--use-pixman", "--width=1920",
                       "--height=1080", "--socket=" + std::string(WAYLAND_SOCKET), "--idle-time=0",
                       "--xwayland"},
                      {"/",
                       {"PATH=/usr/bin:/bin", "HOME=" + runtime_.path().string(),
                        "XDG_RUNTIME_DIR=" + runtime_.path().string()},
                       std::chrono::hours(1)})
    {
        // weston names its X server's display in its log once it listens.
        const std::string listening = "xserver listening on display ";
        waitFor([&] {
            const std::string log = compositor_.errorsSoFar() + compositor_.outputSoFar();
            const std::size_t at = log.find(listening);
            if (at == std::string::npos) {
                return false;
            }
            xDisplay_ =
                log.substr(at + listening.size(), log.find('\n', at) - at - listening.size());
            return true;
        });
    }

    bool started() const { return !xDisplay_.empty(); }

    /// What the compositor has written so far.
    std::string log() const { return compositor_.errorsSoFar() + compositor_.outputSoFar(); }

    /// The environment of a client of this session: both displays.
    std::vector<std::string> clientEnvironment() const
    {
        return {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + runtime_.path().string(),
                "WAYLAND_DISPLAY=" + std::string(WAYLAND_SOCKET), "DISPLAY=" + xDisplay_};
    }

    /// The environment of an X11 client of its X server (for xdotool).
    std::vector<std::string> x11Environment() const
    {
        return {"PATH=/usr/bin:/bin", "DISPLAY=" + xDisplay_};
    }

  private:
    static constexpr const char* WAYLAND_SOCKET = "weston-test";

    TempFolder runtime_;
    XDisplayProcess compositor_; // with its Xwayland
    std::string xDisplay_;
};
