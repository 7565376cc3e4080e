#!/usr/bin/env bash
# What the executable and the windowed box module link and export. Usage:
#   links.sh QOTD MODULE STATIC_RUNTIME
# qotd's dynamic section names the C library and no Qt, X11 or Wayland library: those come
# only with the module, which a window process loads when a display is there. With
# STATIC_RUNTIME=1, it names no C++ or GCC runtime either, so that it starts like a C program.
# The module exports one function, its C entry point: nothing of the C++ runtime or of Qt
# crosses between it and the program.
set -euo pipefail
qotd=$1 module=$2 static_runtime=$3

needed=$(readelf --dynamic "$qotd" | grep '(NEEDED)')
echo "$needed"
grep -q 'libc\.so' <<<"$needed"
if grep -Ei 'qt|libx|xcb|wayland|gl|dbus' <<<"$needed"; then
  echo "qotd links a display library" >&2
  exit 1
fi
if [ "$static_runtime" = 1 ] && grep -E 'libstdc\+\+|libgcc_s|libm\.' <<<"$needed"; then
  echo "qotd loads a C++ runtime library at start-up" >&2
  exit 1
fi

# (A sanitizer build adds the sanitizers' own option hooks, which its runtime looks up.)
exported=$(nm -D --defined-only "$module" | awk '$2 ~ /^[TtWwiVv]$/ { print $3 }' |
  grep -Ev '^__(asan|lsan|ubsan)_' || true)
echo "the module exports: $exported"
[ "$exported" = qotd_show_windowed_box ]
