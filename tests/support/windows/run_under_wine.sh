#!/bin/sh
# Starts a test program of the Windows build under wine: WINE, WINESERVER and the prefix
# (WINEPREFIX) come from the caller (tests/windows_build.cmake).
#
# The wine server and the system's own processes that the first program of a session starts
# (services, explorer) are started apart from the test, their standard streams on /dev/null:
# started by the test's own program they would keep ctest's pipes open until they end, and
# that test would last as long. The server stays 30 seconds after the last program; when one
# runs already, its start here returns at once (status 2) and nothing more is started.
if "${WINESERVER:-wineserver}" -p30 </dev/null >/dev/null 2>&1; then
  "${WINE:-wine}" cmd.exe /c exit </dev/null >/dev/null 2>&1
fi

# With many programs starting at once wine now and then fails to start one at all ("ShellExecuteEx
# failed: Internal error.", or a failure without a word, before the program has run or written
# anything; a test program always writes its first line before it runs a test): that start is
# made again, a few times at most. The program's output is held until it ends, so that a start
# that failed leaves nothing behind.
out=$(mktemp) && err=$(mktemp) || exit 1
trap 'rm -f "$out" "$err"' EXIT
attempt=1
while :; do
  status=0
  "${WINE:-wine}" "$@" >"$out" 2>"$err" || status=$?
  if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ "$attempt" -lt 5 ] &&
     { [ ! -s "$err" ] || grep -q 'ShellExecuteEx failed' "$err"; }; then
    attempt=$((attempt + 1))
    sleep 1
    continue
  fi
  cat "$out"
  cat "$err" >&2
  exit "$status"
done
