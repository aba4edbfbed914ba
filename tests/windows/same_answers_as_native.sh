#!/usr/bin/env bash
# jdconvert.exe under wine gives the bytes that the native program gives: the comparison of
# tests/cross/same_answers.sh (the number conversions' digest, the dialogue of thousands of
# conversions, the report of the input's end, the exit status), and --help and --version.
#
#   same_answers_as_native.sh NATIVE_BUILD DIFFERENTIAL_CHECK_EXE PROGRAM_EXE
#
# NATIVE_BUILD is a build directory of this machine's own (make build-tests). The programs
# run under $JDCONVERT_WINE (wine by default), in the wine prefix that WINEPREFIX names.
# Exits 77, saying why, when there is no native build to compare with.
set -euo pipefail

native_build=$1
check_exe=$2
program_exe=$3
wine=${JDCONVERT_WINE:-wine}
export WINEDEBUG=${WINEDEBUG:--all}
here=$(cd "$(dirname "$0")" && pwd)
if ! [ -x "$native_build/jdconvert" ]; then
  echo "SKIPPED: no native program to compare with: $native_build/jdconvert is not built (make build-tests)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The Windows programs as same_answers.sh starts them. The check's report is printed through
# the C library's text-mode standard output, whose line ends are CR LF. The dialogue's bytes
# are the program's own and pass unchanged, through a pipe: a disk file that wine hands over
# as a Unix descriptor cannot be cut after the first record (SetEndOfFile answers
# ERROR_INVALID_HANDLE there). Wine's exit status is the low 8 bits of the program's, as the
# native one's is.
cat >"$work/differential_check" <<EOF
#!/bin/sh
"$wine" "$check_exe" "\$@" | tr -d '\r'
EOF
cat >"$work/jdconvert" <<EOF
#!/usr/bin/env bash
set -o pipefail
"$wine" "$program_exe" "\$@" | cat
EOF
chmod +x "$work/differential_check" "$work/jdconvert"

status=0
"$here/../cross/same_answers.sh" "$native_build" "$work/differential_check" "$work/jdconvert" ||
  status=$?
[ "$status" = 77 ] && exit 77

for option in --help --version; do
  "$native_build/jdconvert" "$option" >"$work/native$option" 2>&1
  "$wine" "$program_exe" "$option" >"$work/windows$option" 2>&1
  if cmp -s "$work/native$option" "$work/windows$option"; then
    echo "$option: the same $(wc -c <"$work/native$option") bytes"
  else
    echo "$option differs:"
    diff <(od -c "$work/native$option") <(od -c "$work/windows$option") | head -20
    status=1
  fi
done
exit "$status"
