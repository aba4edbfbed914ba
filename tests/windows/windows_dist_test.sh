#!/usr/bin/env bash
# The Windows zip of scripts/windows-dist: made twice, a second apart, from other working
# folders into other folders, it has the same bytes; it holds exactly its six entries (the
# folder, the program, the README for Windows in ASCII, the licence and the two manual pages
# as HTML in their Windows rendition), its texts end every line with CR LF, and the program
# it holds runs (under wine), its traceback still walking its own image.
#
#   windows_dist_test.sh BUILD_DIR
#
# Exits 77, saying why, when a tool that the zip needs is not installed.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
wine=${JDCONVERT_WINE:-wine}
export WINEDEBUG=${WINEDEBUG:--all}
for tool in zip unzip mandoc x86_64-w64-mingw32-strip "$wine"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps windows)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/first" "$work/second" "$work/unpacked"
version=$("$source_dir/scripts/version" --tree)
name=jdconvert-$version-windows-x86_64
status=0
fault() {
  echo "FAULT: $*"
  status=1
}

(cd "$work/first" && "$source_dir/scripts/windows-dist" "$build" "$name.zip")
sleep 1
(cd / && "$source_dir/scripts/windows-dist" "$build" "$work/second/$name.zip")
zip=$work/first/$name.zip
cmp "$zip" "$work/second/$name.zip" || fault "two zips of the same build differ"
unzip -l "$zip"

expected="$name/
$name/LICENSE.txt
$name/README.txt
$name/jdconvert-it.html
$name/jdconvert.exe
$name/jdconvert.html"
[ "$(unzip -Z1 "$zip")" = "$expected" ] || fault "the entries are not, in this order:
$expected"

for text in LICENSE.txt README.txt jdconvert.html jdconvert-it.html; do
  unzip -p "$zip" "$name/$text" >"$work/$text"
  line_feeds=$(tr -cd '\n' <"$work/$text" | wc -c)
  crlf_ends=$(grep -c $'\r$' "$work/$text" || true)
  last=$(tail -c 2 "$work/$text" | od -An -tx1 | tr -d ' \n')
  [ "$line_feeds" -gt 0 ] && [ "$line_feeds" = "$crlf_ends" ] && [ "$last" = 0d0a ] ||
    fault "$text: $line_feeds line feeds, $crlf_ends of them after a CR"
done
# The README reads alike in every code page of a console; the pages say their character set.
if LC_ALL=C grep -q '[^[:print:][:space:]]' "$work/README.txt"; then fault "README.txt is not ASCII"; fi
grep -q 'README for Windows\|^jdconvert for Windows' "$work/README.txt" || fault "README.txt is not the README for Windows"
for page in jdconvert.html jdconvert-it.html; do
  grep -q '<meta charset="utf-8"' "$work/$page" || fault "$page does not name its character set"
  # The Windows rendition: the console's events and statuses, not the signals and ~/.editrc.
  grep -q '%ERRORLEVEL%' "$work/$page" || fault "$page has not the Windows exit status"
  for posix in nohup '~/.editrc' 'SIGHUP'; do
    if grep -qF "$posix" "$work/$page"; then fault "$page speaks of $posix"; fi
  done
done
grep -q 'giorno giuliano' "$work/jdconvert-it.html" || fault "jdconvert-it.html is not the Italian page"
grep -q 'EXIT STATUS' "$work/jdconvert.html" || fault "jdconvert.html is not the English page"

unzip -q "$zip" -d "$work/unpacked"
program=$work/unpacked/$name/jdconvert.exe
shown=$("$wine" "$program" --version)
[ "$shown" = "jdconvert $("$source_dir/scripts/version")" ] || fault "--version of the zip's program: $shown"
# Through pipes (wine cannot cut a disk file it hands over as a Unix descriptor): the dialogue
# and its end, the report's first frame in the program's image.
printf '2007\n1\n21\n18\n30\n0\ns\n' | "$wine" "$program" 2>"$work/err" | cat >"$work/out" || true
err=$(cat "$work/err")
grep -q '^ Giorno giuliano numero:   2454122.27083333     '$'\r''$' "$work/out" ||
  fault "the zip's program did not convert 21 January 2007 18:30"
grep -A1 '^Image  ' <<<"$err" | sed -n 2p | grep -q '^jdconvert\.exe      [0-9A-F]' ||
  fault "the zip's program's traceback does not begin in its image:
$err"
echo "$(unzip -Z1 "$zip" | wc -l) entries, $(wc -c <"$zip") bytes, the same twice"
exit "$status"
