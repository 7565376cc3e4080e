#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the files a user expects, a valid desktop entry
# whose command shows a quotation on its first start, icons at every size, a manual page
# that renders cleanly, and a program that runs from wherever the prefix is.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/shell_helpers.sh"
build=$(realpath "$1")
source_dir=$(realpath "$2")
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

same "install tree" "$(cat <<'LIST'
bin/qotd
bin/qotd-check
bin/qotd-import
lib/qotd/modules/qotd_qt.so
share/applications/qotd.desktop
share/doc/qotd/changelog.Debian.gz
share/doc/qotd/copyright
share/icons/hicolor/128x128/apps/qotd.png
share/icons/hicolor/16x16/apps/qotd.png
share/icons/hicolor/24x24/apps/qotd.png
share/icons/hicolor/256x256/apps/qotd.png
share/icons/hicolor/32x32/apps/qotd.png
share/icons/hicolor/48x48/apps/qotd.png
share/icons/hicolor/64x64/apps/qotd.png
share/icons/hicolor/scalable/apps/qotd.svg
share/man/man1/qotd-check.1.gz
share/man/man1/qotd-import.1.gz
share/man/man1/qotd.1.gz
share/metainfo/qotd.metainfo.xml
share/qotd/quotes.lst
share/qotd/sources.tsv
LIST
)" "$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"

check "desktop entry is valid" desktop-file-validate "$prefix/share/applications/qotd.desktop"
check "AppStream metadata is valid" appstreamcli validate --no-net --explain \
  "$prefix/share/metainfo/qotd.metainfo.xml"
check "AppStream metadata launches the desktop entry" \
  grep -q '<launchable type="desktop-id">qotd.desktop</launchable>' \
  "$prefix/share/metainfo/qotd.metainfo.xml"
same "desktop entry names the program" "Name=Quote of the Day
Icon=qotd" "$(grep -E '^(Name|Icon)=' "$prefix/share/applications/qotd.desktop")"

warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/qotd.1.gz" 2>&1 >/dev/null)
same "manual page renders without warnings" "" "$warnings"
page=$(MANWIDTH=80 man -l "$prefix/share/man/man1/qotd.1.gz" 2>/dev/null)
for text in "Could not open quotes.lst!" "IO Error reading number of quotes!" \
  "Invalid number of quotes!" "IO Error reading quote!" "IO Error reading quotee!" \
  "Quote of the Day!" "Ctrl-Z" "254" "EXIT STATUS" "ENVIRONMENT" "WAYLAND_DISPLAY" "EXAMPLES" \
  "Escape" "~/quotes.lst"; do
  check "manual page mentions $text" grep -qF -- "$text" <<<"$page"
done

# The quote file's tools: each page renders cleanly with the sections a manual page has, and
# each tool runs from the prefix, on the installed sample.
for tool in qotd-check qotd-import; do
  page_file=$prefix/share/man/man1/$tool.1.gz
  same "$tool's manual page renders without warnings" "" \
    "$(MANWIDTH=80 man --warnings -l "$page_file" 2>&1 >/dev/null)"
  page=$(MANWIDTH=80 man -l "$page_file" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES; do
    check "$tool's manual page has $section" grep -qx "$section" <<<"$page"
  done
  check "$tool --help starts with its usage" grep -q "^Usage: $tool" <<<"$("$prefix/bin/$tool" --help)"
done
check "qotd-import's page shows how to import fortunes-min" \
  grep -qF 'qotd-import /usr/share/games/fortunes/fortunes -o ~/quotes.lst' \
  <<<"$(MANWIDTH=80 man -l "$prefix/share/man/man1/qotd-import.1.gz" 2>/dev/null)"
count=$(count_of "$prefix/share/qotd/quotes.lst")
same "the installed qotd-check finds nothing wrong with the installed sample" \
  "$prefix/share/qotd/quotes.lst: count $count, $count entries: no errors, no warnings" \
  "$("$prefix/bin/qotd-check" "$prefix/share/qotd/quotes.lst")"
printf 'Imported.\n\t\t-- Someone\n%%\n' >"$scratch/fortunes"
same "the installed qotd-import writes a quote file" "1
Imported.
Someone" "$("$prefix/bin/qotd-import" "$scratch/fortunes" 2>/dev/null)"

for size in 16 24 32 48 64 128 256; do
  same "the ${size}x${size} icon is a PNG of that size" "PNG image data, $size x $size" \
    "$(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/qotd.png" | cut -d, -f1,2)"
done
check "the scalable icon is an SVG" grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/qotd.svg"

# Moved elsewhere, the prefix still works: the program runs from where it is, and the menu
# entry's command shows the sample until the home folder has a quotes.lst of its own.
mv "$prefix" "$scratch/moved"
entry=$scratch/moved/share/applications/qotd.desktop
mkdir "$scratch/home"
same "the menu entry shows the sample when the home folder has no quotes.lst" \
  "$(qotd_pinned "$source_dir/examples" "$build/qotd")" \
  "$(run_menu_entry "$entry" "$scratch/home" "$scratch/moved/bin")"
# A named pipe that no one writes to, as quotes.lst at home: the error box at once, exit 1.
mkfifo "$scratch/home/quotes.lst"
same "the menu entry with a named pipe at home shows the error box at once" "Error!
IO Error reading number of quotes!
exit 1" "$(timeout 10 bash -c "$(declare -f run_menu_entry); FAKETIME_LIBRARY='$FAKETIME_LIBRARY' \
  PINNED_SECOND='$PINNED_SECOND' run_menu_entry '$entry' '$scratch/home' '$scratch/moved/bin' 2>&1;
  echo exit \$?")"
rm "$scratch/home/quotes.lst"
printf '1\nMy own saying\nMe\n' >"$scratch/home/quotes.lst"
# "Me" is indented by half the difference of the two lines' lengths, 14 and 3.
same "the menu entry shows the user's own ~/quotes.lst" "Quote of the Day!
My own saying

     Me" "$(run_menu_entry "$entry" "$scratch/home" "$scratch/moved/bin")"
finish
