#!/usr/bin/env bash
# Whole-program benchmark: many conversions in one run, the answers taken from a file named
# by FOR_READ and from a pipe on standard input. Prints conversions per second and the
# system calls per conversion (strace -c -f). It reports figures; it checks no target.
#
#   bench/conversions.sh [program]        (default: build/jdconvert; CONVERSIONS=10000)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/jdconvert}")
count=${CONVERSIONS:-10000}
rounds=${ROUNDS:-3}
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }
command -v strace >/dev/null || { echo "strace is needed (scripts/install-deps)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
answers=$work/answers.txt

"$root/bench/answers.sh" "$count" > "$answers"
bytes=$(wc -c < "$answers")
records=$((5 + 8 * count + 1))  # banner, the conversions, the closing line

from_file() { FOR_READ=$answers "$@" > "$work/out"; }
from_pipe() { cat "$answers" | "$@" > "$work/out"; }

check_output() {
  local lines
  lines=$(wc -l < "$work/out")
  if [ "$lines" -ne "$records" ]; then
    echo "$1: expected $records records, the program wrote $lines" >&2
    exit 1
  fi
}

# The best wall-clock time of a few runs, in seconds.
best_time() {
  local best="" start end t
  for _ in $(seq "$rounds"); do
    start=$(date +%s.%N)
    "$@" "$program"
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

# Calls of one system call (or "total") in an strace -c summary.
calls_of() {
  awk -v name="$1" '$NF == name { print $4; found = 1 } END { if (!found) print 0 }' "$2"
}

report() {
  local label=$1 way=$2 seconds summary reads writes total
  seconds=$(best_time "$way")
  check_output "$label"
  summary=$work/$way.strace
  "$way" strace -f -c -o "$summary" "$program"
  check_output "$label under strace"
  reads=$(calls_of read "$summary")
  writes=$(calls_of write "$summary")
  total=$(calls_of total "$summary")
  printf '%-16s %12.0f %14.2f %11.4f %11.2f %13.3f %14.1f\n' "$label" \
    "$(echo "$count / $seconds" | bc -l)" \
    "$(echo "$total / $count" | bc -l)" \
    "$(echo "$reads / $count" | bc -l)" \
    "$(echo "$writes / $count" | bc -l)" \
    "$(echo "$writes / $records" | bc -l)" \
    "$(echo "$bytes / $reads" | bc -l)"
}

echo "$program: $count conversions, $bytes bytes of answers, $records records"
printf '%-16s %12s %14s %11s %11s %13s %14s\n' "answers from" "conv/s" "syscalls/conv" \
  "reads/conv" "writes/conv" "writes/record" "bytes/read"
report "FOR_READ file" from_file
report "pipe" from_pipe
