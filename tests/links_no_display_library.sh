#!/usr/bin/env bash
# The executable's dynamic section names the C and C++ runtimes, and no Qt, X11 or Wayland
# library: those come only with the windowed box module, loaded when a display is there.
set -euo pipefail
needed=$(readelf --dynamic "$1" | grep '(NEEDED)')
echo "$needed"
grep -q 'libc\.so' <<<"$needed"
if grep -Ei 'qt|libx|xcb|wayland|gl|dbus' <<<"$needed"; then
  echo "qotd links a display library" >&2
  exit 1
fi
