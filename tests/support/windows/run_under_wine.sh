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
exec "${WINE:-wine}" "$@"
