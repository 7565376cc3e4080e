// Finds the windowed box module beside the executable and loads it when a display is set.
#include "display_text.h"
#include "windowed_box.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

// The folder of the running executable, from /proc/self/exe, or "" when unknown.
std::string executableFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length == sizeof path) {
        return "";
    }
    const std::string exe(path, static_cast<std::size_t>(length));
    return exe.substr(0, exe.rfind('/'));
}

// Loads the module by absolute path only: beside the executable in the build tree, or in
// lib/qotd under the installed prefix. A bare name would let the library search path (and
// through an empty LD_LIBRARY_PATH entry, the working folder) pick what is loaded.
void* loadModule()
{
    const std::string folder = executableFolder();
    if (folder.empty()) {
        return nullptr;
    }
    for (const std::string& path :
         {folder + "/" + WINDOWED_BOX_MODULE, folder + "/../lib/qotd/" + WINDOWED_BOX_MODULE}) {
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            return module;
        }
    }
    return nullptr;
}

} // namespace

bool showWindowedBox(const char* text, const char* caption, unsigned style)
{
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        return false;
    }
    void* module = loadModule();
    if (module == nullptr) {
        return false;
    }
    // The module stays loaded: Qt cannot be unloaded safely once it has run.
    const auto show = reinterpret_cast<WindowedBoxEntry>(dlsym(module, WINDOWED_BOX_ENTRY));
    return show != nullptr &&
           show(displayText(text).c_str(), displayText(caption).c_str(), style) == 1;
}

} // namespace platform
