#!/usr/bin/env bash
# A cross-built program gives the bytes that the native one gives: the number conversions of
# the differential check's first 300,000 cases (its digest of every answer), and the dialogue
# of thousands of conversions with their Julian Days, the answers asked again, the messages,
# the report of the input's end and the exit status.
#
#   same_answers.sh NATIVE_BUILD DIFFERENTIAL_CHECK PROGRAM
#
# NATIVE_BUILD is a build directory of this machine's own (make build-tests); the other two
# are the cross build's, run here under qemu-user. Exits 77, saying why, when there is no
# native build to compare with.
set -euo pipefail

native_check=$1/tests/differential/differential_check
native_program=$1/jdconvert
check=$2
program=$3
for built in "$native_check" "$native_program"; do
  if ! [ -x "$built" ]; then
    echo "SKIPPED: no native program to compare with: $built is not built (make build-tests)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

digest() { "$1" --cases 300000 | sed -n 's/^answers digest //p'; }
native=$(digest "$native_check")
cross=$(digest "$check")
echo "number conversions, 300000 cases: answers digest $native native, $cross here"
[ -n "$native" ] && [ "$native" = "$cross" ] || status=1

# Conversions from -4713 on, with out-of-range answers asked again, impossible days
# explained, the 1582 gap, seconds with many digits; the input ends before the last answer.
awk 'BEGIN {
  srand(20070131)
  for (i = 0; i < 3000; ++i) {
    if (i % 7 == 0) print int(-9000 + rand() * 4000)
    print int(-4713 + rand() * 8000)
    if (i % 11 == 0) print 13
    if (i % 13 == 0) { print 2; print 30 }  # the month is asked again, then the day
    print 1 + int(rand() * 12)
    print 1 + int(rand() * 28)
    print int(rand() * 25)
    print int(rand() * 60)
    printf "%.*f\n", int(rand() * 17), rand() * 60
    print "s"
  }
  print 1582; print 10; print 10; print 12; print 0; print 0; print "s"
  print 2000; print 2
}' >"$work/answers"
run() {
  local code=0
  FOR_DISABLE_STACK_TRACE=1 "$1" <"$work/answers" >"$work/$2.out" 2>"$work/$2.err" || code=$?
  echo "$code" >"$work/$2.status"
}
run "$native_program" native
run "$program" cross
for part in out err status; do
  if ! cmp -s "$work/native.$part" "$work/cross.$part"; then
    echo "the dialogue's $part differs:"
    diff <(od -c "$work/native.$part") <(od -c "$work/cross.$part") | head -20
    status=1
  fi
done
echo "dialogue: $(grep -c 'Giorno giuliano numero' "$work/native.out") Julian Days," \
  "$(wc -c <"$work/native.out") bytes of output, exit status $(cat "$work/native.status")"
[ "$status" = 0 ] && echo "the same bytes" || echo "DIFFERENT"
exit "$status"
