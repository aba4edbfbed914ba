#!/usr/bin/env bash
# bench/ratios.sh PROGRAM C_LOOP CPU_TIME: the CPU time (user + system) of whole runs of
# the program as a multiple of the C loop's (bench/c_loop.c, the same conversation with
# scanf and printf), each the median of many runs, the two run in turn so that both see
# the same load. Figures only: it checks no target.
#
#   a batch of BATCH_CONVERSIONS conversions (200,000) through FOR_READ with FORT_BUFFERED
#   on, BATCH_ROUNDS runs (11) of each;
#   start-up and one conversion, START_ROUNDS runs (101) of each: the answers from a file
#   named by FOR_READ with FORT_BUFFERED on, and from a file on standard input.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:?program}")
c_loop=$(realpath "${2:?C loop}")
cpu_time=$(realpath "${3:?cpu_time}")
batch=${BATCH_CONVERSIONS:-200000}
batch_rounds=${BATCH_ROUNDS:-11}
start_rounds=${START_ROUNDS:-101}
unset FOR_READ FOR_PRINT FORT_BUFFERED

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/bench/answers.sh" "$batch" > "$work/batch.answers"
"$root/bench/answers.sh" 1 > "$work/one.answers"

# Each run appends its CPU time in microseconds to $work/<figures>; its output goes to a
# regular file, as `> file` gives it.
c_loop_run() { "$cpu_time" "$work/$2" "$c_loop" < "$work/$1.answers" > "$work/out"; }
buffered_run() {
  FOR_READ=$work/$1.answers FORT_BUFFERED=yes "$cpu_time" "$work/$2" "$program" \
    < /dev/null > "$work/out"
}
redirected_run() { "$cpu_time" "$work/$2" "$program" < "$work/$1.answers" > "$work/out"; }

# A run that did not convert every date would make its figure meaningless.
expect_records() {
  local lines
  lines=$(wc -l < "$work/out")
  if [ "$lines" -ne "$2" ]; then
    echo "$1: $2 lines expected, $lines written" >&2
    exit 1
  fi
}

median() { sort -n "$work/$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

row() {  # label, C loop figures, program figures
  local c p
  c=$(median "$2")
  p=$(median "$3")
  printf '%-52s %10d %10d %7.2f\n' "$1" "$c" "$p" "$(echo "$p / $c" | bc -l)"
}

for i in $(seq "$batch_rounds"); do
  c_loop_run batch c_batch
  [ "$i" -gt 1 ] || expect_records "C loop" $((5 + 8 * batch + 1))
  buffered_run batch p_batch
  [ "$i" -gt 1 ] || expect_records "$program" $((5 + 8 * batch + 1))
done
for i in $(seq "$start_rounds"); do
  c_loop_run one c_one
  buffered_run one p_one_buffered
  redirected_run one p_one_redirected
  [ "$i" -gt 1 ] || expect_records "$program" 14
done

echo "$program against the C loop: CPU time (user + system), medians, in microseconds"
printf '%-52s %10s %10s %7s\n' "" "C loop" "program" "ratio"
row "$batch conversions, FOR_READ + FORT_BUFFERED" c_batch p_batch
row "start-up + 1 conversion, FOR_READ + FORT_BUFFERED" c_one p_one_buffered
row "start-up + 1 conversion, standard input from a file" c_one p_one_redirected
