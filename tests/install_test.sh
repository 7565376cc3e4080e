#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the files a user expects, a valid desktop entry,
# a manual page that renders cleanly, and a program that runs from wherever the prefix is.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/shell_helpers.sh"
build=$(realpath "$1")
source_dir=$(realpath "$2")
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

same "install tree" "$(cat <<'LIST'
bin/qotd
lib/qotd/qotd_qt.so
share/applications/qotd.desktop
share/doc/qotd/changelog.Debian.gz
share/doc/qotd/copyright
share/doc/qotd/quotes.lst
share/icons/hicolor/32x32/apps/qotd.png
share/man/man1/qotd.1.gz
LIST
)" "$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"

check "desktop entry is valid" desktop-file-validate "$prefix/share/applications/qotd.desktop"
same "desktop entry names the program" "Name=Quote of the Day
Exec=qotd
Icon=qotd" "$(grep -E '^(Name|Exec|Icon)=' "$prefix/share/applications/qotd.desktop")"

warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/qotd.1.gz" 2>&1 >/dev/null)
same "manual page renders without warnings" "" "$warnings"
page=$(MANWIDTH=80 man -l "$prefix/share/man/man1/qotd.1.gz" 2>/dev/null)
for text in "Could not open quotes.lst!" "IO Error reading number of quotes!" \
  "Invalid number of quotes!" "IO Error reading quote!" "IO Error reading quotee!" \
  "Quote of the Day!" "Ctrl-Z" "254" "EXIT STATUS"; do
  check "manual page mentions $text" grep -qF -- "$text" <<<"$page"
done

same "icon is a 32x32 PNG" "PNG image data, 32 x 32" \
  "$(file -b "$prefix/share/icons/hicolor/32x32/apps/qotd.png" | cut -d, -f1,2)"

# Moved elsewhere, the prefix still works: the program runs from where it is.
mv "$prefix" "$scratch/moved"
mkdir "$scratch/home"
cp "$scratch/moved/share/doc/qotd/quotes.lst" "$scratch/home/"
same "moved install runs on the installed sample" "$(qotd_pinned "$source_dir/examples" "$build/qotd")" \
  "$(qotd_pinned "$scratch/home" "$scratch/moved/bin/qotd")"
finish
