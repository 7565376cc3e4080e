#!/usr/bin/env bash
# The program builds without what only the tests or the icons need: with libfaketime,
# GoogleTest or rsvg-convert hidden from CMake, a fresh build folder configures, says in one
# line what is left out, and builds qotd. Usage: configure_test.sh SOURCE_DIR
source "$(dirname "$0")/shell_helpers.sh"
source_dir=$(realpath "$1")
faketime_folder=/usr/lib/$(gcc -dumpmachine)/faketime

while IFS='|' read -r missing hide left_out; do
  build=$scratch/build-${missing// /-}
  # The windowed box is left out too, only to keep the test short: it needs no test package.
  if cmake -S "$source_dir" -B "$build" -DQOTD_WINDOWED_BOX=OFF "$hide" >"$scratch/configure.txt" 2>&1; then
    check "without $missing, the build says $left_out" grep -q "$left_out" "$scratch/configure.txt"
    check "without $missing, qotd builds" cmake --build "$build" --target qotd -j 2 >/dev/null
    check "without $missing, qotd shows a quotation" \
      grep -q 'Quote of the Day!' <<<"$(cd "$source_dir/examples" && env -u DISPLAY -u WAYLAND_DISPLAY "$build/qotd")"
  else
    check "without $missing, the build configures" false
    cat "$scratch/configure.txt" >&2
  fi
done <<TABLE
libfaketime|-DCMAKE_IGNORE_PATH=$faketime_folder|the tests are left out
GoogleTest|-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON|the tests are left out
rsvg-convert|-DRSVG_CONVERT=|the icons are left out
TABLE
finish
