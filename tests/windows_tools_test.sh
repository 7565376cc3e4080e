#!/usr/bin/env bash
# The Windows build's qotd-check.exe and qotd-import.exe under Wine, from the unpacked zip:
# console programs that read files with the Windows build's own reader, and write exactly the
# bytes the quote file's rules give. Usage: windows_tools_test.sh ZIP WINE  (with WINEPREFIX)
source "$(dirname "$0")/shell_helpers.sh"
unpack_zip "$(realpath "$1")"
wine=$2
folder=$scratch/folder
export LANG=C.UTF-8 # file names pass between Linux and Wine as UTF-8
mkdir "$folder"

# run TOOL ARGS...: runs the tool in the scratch folder; its standard error goes to err.txt
# and its exit status to status.txt.
run() {
  local status=0
  (cd "$folder" && "$wine" "$unpacked/$1.exe" "${@:2}" 2>"$scratch/err.txt") || status=$?
  echo "$status" >"$scratch/status.txt"
}
status() { cat "$scratch/status.txt"; }
errors() { cat "$scratch/err.txt"; }

cp "$unpacked/quotes.lst" "$folder/"
count=$(count_of "$folder/quotes.lst")
same "the zip's sample checks clean" \
  "quotes.lst: count $count, $count entries: no errors, no warnings" "$(run qotd-check)"
same "and exits with 0" 0 "$(status)"
sed 's/$/\r/' "$unpacked/quotes.lst" >"$folder/crlf.lst"
same "with CR LF line ends too" "crlf.lst: count $count, $count entries: no errors, no warnings" \
  "$(run qotd-check crlf.lst)"
same "standard input is read as bytes, not in the C library's text mode" \
  "<stdin>: count $count, $count entries: no errors, no warnings" \
  "$(run qotd-check - <"$folder/crlf.lst")"

# A known file of 44 entries counting 45. Seeds are 0 to 65535; the first value of seed s
# picks 1 + value % 45.
starts=$(awk 'BEGIN { for (s = 0; s < 65536; s++) {
  next_ = (s * 1103515245 + 12345) % 4294967296; if (1 + int(next_ / 65536) % 32768 % 45 > 44) n++ }
  if (n >= 1000) printf "%d,%03d", n / 1000, n % 1000; else printf "%d", n }')
percent=$(awk -v n="${starts/,/}" 'BEGIN { printf "%.1f%%", 100 * n / 65536 }')
sed '1s/44/45/' "$(dirname "$0")/known_quotes.lst" >"$folder/quotes.lst"
same "a count beyond the entries is an error, with the share of starts that fail" \
  "quotes.lst:1: error: the count is 45 but the file holds 44 entries: qotd shows \"IO Error reading quote!\" for pick 45 instead of a quotation, on $starts of the 65,536 seconds the clock gives ($percent of starts); make the first line 44 (qotd-check --fix does)
quotes.lst: count 45, 44 entries: 1 error, no warnings" "$(run qotd-check)"
same "and exits with 1" 1 "$(status)"

printf '1\nA\nB\n\x1aText after it\n' >"$folder/ctrl-z.lst"
same "a Ctrl-Z ends the file for the Windows reader too" \
  "ctrl-z.lst:4:1: error: a Ctrl-Z ends the file here: qotd never reads the 14 bytes after it
ctrl-z.lst: count 1, 1 entry: 1 error, no warnings" "$(run qotd-check ctrl-z.lst)"

run qotd-check missing.lst >/dev/null
same "a file that cannot be read exits with 2" 2 "$(status)"
# (The reason is the system's own words, which Wine and each Windows language put their way.)
check "and says why it cannot be read" grep -qx 'qotd-check: cannot read missing.lst: ..*' \
  "$scratch/err.txt"

printf '3\nSaying 1\nQuotee 1\nSaying 2\nQuotee 2\n' >"$folder/short.lst"
same "--show prints the quote box as qotd lays it out" "Quote of the Day!
Saying 2

Quotee 2" "$(run qotd-check --show 2 short.lst)"
run qotd-check --show 3 short.lst >/dev/null
same "and a failing pick's error box on standard error" "Error!
IO Error reading quote!" "$(errors)"

printf 'Quoted wisdom.\r\n\t\t-- Mark Twain\r\n%%\r\nDash style.\r\n\xe2\x80\x94 Ada Lovelace\r\n%%\r\nA # hash.\r\n' \
  >"$folder/fortunes"
run qotd-import fortunes >"$scratch/imported.lst"
same "qotd-import writes the quote file with LF line ends" "$(printf '2\nQuoted wisdom.\nMark Twain\nDash style.\nAda Lovelace\n')" \
  "$(cat "$scratch/imported.lst")"
check "with no CR in it" test "$(tr -cd '\r' <"$scratch/imported.lst" | wc -c)" -eq 0
same "and says what it left out" 'qotd-import: 2 entries kept, 1 left out: 1 holding "#"; --keep-hash keeps the one holding "#"' "$(errors)"
printf 'old\n' >"$folder/own.lst"
before=$(ls -A "$folder")
run qotd-import fortunes -o own.lst
same "-o replaces a file that is there once the new one is written" \
  "0 $(cat "$scratch/imported.lst")" "$(status) $(cat "$folder/own.lst")"
same "and leaves nothing else beside it" "$before" "$(ls -A "$folder")"
printf 'mine\n' >"$folder/locked.lst"
chmod a-w "$folder/locked.lst" # which Windows sees as the read-only attribute
run qotd-import fortunes -o locked.lst
same "-o leaves a read-only file as it was" "2 mine" "$(status) $(cat "$folder/locked.lst")"
check "and says how to replace it" grep -qx \
  'qotd-import: locked.lst: read-only; clear its read-only attribute to replace it' \
  "$scratch/err.txt"
printf '\xc2\xe5\xf0\xe0.\n' >"$folder/cyrillic"
same "--from-code takes a code page on Windows" "$(printf '1\n\xd0\x92\xd0\xb5\xd1\x80\xd0\xb0.\n')" \
  "$(run qotd-import --from-code=1251 cyrillic)"
# File names outside any ANSI code page: the tools' manifests make UTF-8 theirs.
printf '1\nSaying\nMe\n' >"$folder/日本.lst"
same "a Japanese file name is read, and named as it is" \
  "日本.lst: count 1, 1 entry: no errors, no warnings" "$(run qotd-check 日本.lst)"
printf 'A fortune.\n%%\n' >"$folder/絵文字😀.txt"
run qotd-import 絵文字😀.txt -o 出力.lst
same "an emoji file name is read, and a Japanese one written" "$(printf '1\nA fortune.\n')" \
  "$(cat "$folder/出力.lst")"

# Windows before 1903 ignores the manifest's UTF-8 code page: with the setting taken out of
# their manifests (its element renamed, the bytes' length kept), the tools still take any
# name, through Windows' wide calls.
for tool in qotd-check qotd-import; do
  LC_ALL=C sed "s/activeCodePage/activeCodePagX/g" "$unpacked/$tool.exe" >"$unpacked/$tool-legacy.exe"
  check "$tool's manifest had the setting" grep -q activeCodePagX "$unpacked/$tool-legacy.exe"
done
same "a Japanese file name is read without the UTF-8 code page" \
  "日本.lst: count 1, 1 entry: no errors, no warnings" "$(run qotd-check-legacy 日本.lst)"
rm -f "$folder/出力.lst"
run qotd-import-legacy 絵文字😀.txt -o 出力.lst
same "and an emoji one read, and a Japanese one written" "$(printf '1\nA fortune.\n')" \
  "$(cat "$folder/出力.lst")"
mkdir "$folder/フォルダ"
cp "$folder/fortunes" "$folder/フォルダ/"
same "and a folder of that name read through with --recursive" "$(cat "$scratch/imported.lst")" \
  "$(run qotd-import-legacy -r フォルダ)"
finish
