#!/usr/bin/env bash
# bench/ratios.sh PROGRAM C_LOOP CPU_TIME: the CPU time (user + system) of whole runs of
# the program as a multiple of the C loop's (bench/c_loop.c: fgets, atoi, strtof, strtod and
# printf on the same answers), each the median of many runs, the two run in turn so that both
# see the same load; then the instructions a conversion costs each of them (valgrind's
# callgrind, when it is installed) and the peak memory of a run. Figures only: it checks no
# target.
#
#   a batch of BATCH_CONVERSIONS conversions (200,000) through FOR_READ with FORT_BUFFERED
#   on, BATCH_ROUNDS runs (11) of each;
#   start-up and one conversion, START_ROUNDS runs (101) of each: the answers from a file
#   named by FOR_READ with FORT_BUFFERED on, and from a file on standard input.
# Every timed run writes to /dev/null, and CPU_TIME starts each program itself (no shell
# between it and the program); a run before the timed ones checks that every record came.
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

# Each run appends its CPU time in microseconds to $work/<figures>.
c_loop_run() { "$cpu_time" "$work/$2" "$c_loop" < "$work/$1.answers" > "${3:-/dev/null}"; }
buffered_run() {
  FOR_READ=$work/$1.answers FORT_BUFFERED=yes "$cpu_time" "$work/$2" "$program" \
    < /dev/null > "${3:-/dev/null}"
}
redirected_run() { "$cpu_time" "$work/$2" "$program" < "$work/$1.answers" > "${3:-/dev/null}"; }

# A run that did not convert every date would make its figure meaningless.
expect_records() {
  local lines
  lines=$(wc -l < "$work/out")
  if [ "$lines" -ne "$2" ]; then
    echo "$1: $2 lines expected, $lines written" >&2
    exit 1
  fi
}
c_loop_run batch checked "$work/out"
expect_records "C loop" $((5 + 8 * batch + 1))
buffered_run batch checked "$work/out"
expect_records "$program" $((5 + 8 * batch + 1))
redirected_run one checked "$work/out"
expect_records "$program" 14

median() { sort -n "$work/$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

row() {  # label, C loop figures, program figures
  local c p
  c=$(median "$2")
  p=$(median "$3")
  printf '%-52s %10d %10d %7.3f\n' "$1" "$c" "$p" "$(echo "$p / $c" | bc -l)"
}

for _ in $(seq "$batch_rounds"); do
  c_loop_run batch c_batch
  buffered_run batch p_batch
done
for _ in $(seq "$start_rounds"); do
  c_loop_run one c_one
  buffered_run one p_one_buffered
  redirected_run one p_one_redirected
done

echo "$program against the C loop: CPU time (user + system), medians, in microseconds"
printf '%-52s %10s %10s %7s\n' "" "C loop" "program" "ratio"
row "$batch conversions, FOR_READ + FORT_BUFFERED" c_batch p_batch
row "start-up + 1 conversion, FOR_READ + FORT_BUFFERED" c_one p_one_buffered
row "start-up + 1 conversion, standard input from a file" c_one p_one_redirected

# Instructions: a run of 2,000 conversions less a run of 1,000, over 1,000; and the whole of
# a run of one conversion, start-up included.
if command -v valgrind > /dev/null; then
  "$root/bench/answers.sh" 1000 > "$work/k1.answers"
  "$root/bench/answers.sh" 2000 > "$work/k2.answers"
  instructions() {  # answers, then the command
    local answers=$1
    shift
    FOR_READ=$answers FORT_BUFFERED=yes valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      "$@" < "$answers" 2>&1 > /dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
  }
  per_conversion() {
    echo $((($(instructions "$work/k2.answers" "$1") - $(instructions "$work/k1.answers" "$1")) / 1000))
  }
  printf '\n%-52s %10s %10s %7s\n' "instructions (callgrind)" "C loop" "program" "ratio"
  c=$(per_conversion "$c_loop")
  p=$(per_conversion "$program")
  printf '%-52s %10d %10d %7.3f\n' "a conversion" "$c" "$p" "$(echo "$p / $c" | bc -l)"
  c=$(instructions "$work/one.answers" "$c_loop")
  p=$(instructions "$work/one.answers" "$program")
  printf '%-52s %10d %10d %7.3f\n' "start-up + 1 conversion" "$c" "$p" "$(echo "$p / $c" | bc -l)"
fi

# The steps of a start-up with one conversion, in instructions: what the whole run costs, what
# main costs (the rest is the loader's and the C library's start), and the run-time's steps
# inside main, by the functions that do them (the program's symbols are needed).
if command -v valgrind > /dev/null && command -v callgrind_annotate > /dev/null; then
  FOR_READ=$work/one.answers FORT_BUFFERED=yes valgrind --tool=callgrind \
    --callgrind-out-file="$work/one.callgrind" "$program" < /dev/null > /dev/null 2>&1
  callgrind_annotate --inclusive=yes --threshold=100 "$work/one.callgrind" 2> /dev/null \
    > "$work/one.steps"
  step() {  # label, the function's name as callgrind_annotate shows it
    local figure
    figure=$(grep -F -- "$2" "$work/one.steps" | head -n 1 | awk '{ gsub(",", "", $1); print $1 }' ||
      true)
    printf '%-52s %10s\n' "$1" "${figure:-0}"
  }
  printf '\n%-52s %10s\n' "start-up + 1 conversion, steps (instructions)" "program"
  step "the whole run" "PROGRAM TOTALS"
  step "main (the rest: the loader and the C library's start)" "???:main "
  step "  the run-time's initialisation" "jd::initialise_run_time()"
  step "  the console events' thread started" "jd::platform::register_console_event_handler"
  step "  the stack walk prepared" "jd::platform::prepare_stack_walk()"
  step "  environment lookups, all of them" "jd::platform::environment_text("
  step "  the dialogue" "jd::JDCONVERT()"
  step "  the input unit connected" "jd::connect_default_input("
  step "  the output unit connected" "jd::connect_default_output("
  step "  the units closed" "jd::close_all_units("
fi

# Peak memory (the resident set's largest size), the median of a few runs of one conversion.
if [ -x /usr/bin/time ]; then
  peak() {
    for _ in 1 2 3 4 5 6 7; do
      FOR_READ=$work/one.answers FORT_BUFFERED=yes /usr/bin/time -f %M "$@" \
        < "$work/one.answers" 2>&1 > /dev/null | tail -n 1
    done | sort -n | sed -n 4p
  }
  printf '\n%-52s %10s %10s\n' "peak memory (KiB, median of 7)" "C loop" "program"
  printf '%-52s %10d %10d\n' "start-up + 1 conversion" "$(peak "$c_loop")" "$(peak "$program")"
fi
