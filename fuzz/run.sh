#!/usr/bin/env bash
# Builds every fuzz target (fuzz/*_fuzz.cpp) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each, one after another, starting from its seeds in
# fuzz/corpus/<target>/: for FUZZ_SECONDS seconds (default 60), or, when FUZZ_RUNS is set,
# until it has run that many inputs. Fails when any target finds a crash, a sanitizer report,
# a leak, a timeout or a broken check; what it found is kept under $FUZZ_BUILD/findings/<target>/.
# With FUZZ_KEEP_CORPUS=1, the inputs a run found that reach code its seeds do not are merged
# into fuzz/corpus/<target>/ (libFuzzer's minimising merge). FUZZ_MAX_SECONDS bounds each
# target's time also when FUZZ_RUNS is set; the figures say how far it got.
#
#   fuzz/run.sh                  # every target, 60 seconds each
#   FUZZ_SECONDS=600 fuzz/run.sh double_field_fuzz
#   FUZZ_RUNS=10000000 FUZZ_KEEP_CORPUS=1 fuzz/run.sh   # make fuzz-long
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${FUZZ_SECONDS:-60}
runs=${FUZZ_RUNS:-}
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
case $build in /*) ;; *) build=$root/$build ;; esac  # a target may change its directory

scripts/install-deps fuzz

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DJDCONVERT_TESTS=OFF -DJDCONVERT_FUZZ=ON -DJDCONVERT_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# A target's own flags. The number field checks every 8 bytes of an input as one double:
# inputs of at most 8 doubles keep each mutation's effect on coverage visible.
target_flags() {
  case $1 in
    double_field_fuzz) echo -max_len=64 ;;
  esac
}

if [ -n "$runs" ]; then length=(-runs="$runs"); else length=(-max_total_time="$seconds"); fi
if [ -n "$runs" ] && [ -n "${FUZZ_MAX_SECONDS:-}" ]; then length+=(-max_total_time="$FUZZ_MAX_SECONDS"); fi

failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"      # what this run adds; the seeds stay as they are
  findings="$build/findings/$target"
  seeds="$root/fuzz/corpus/$target"
  mkdir -p "$corpus" "$findings" "$seeds"
  log="$build/$target.log"
  if [ -n "$runs" ]; then echo "== $target: $runs inputs"; else echo "== $target: $seconds s"; fi
  start=$(date +%s)
  # -close_fd_mask=3: the program's own output and reports go to /dev/null; libFuzzer and
  # the sanitizers keep the real error stream.
  # shellcheck disable=SC2046
  if "$build/fuzz/$target" "${length[@]}" -timeout=10 -rss_limit_mb=2560 \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/" $(target_flags "$target") \
      "$corpus" "$seeds" >"$log" 2>&1; then
    elapsed=$(($(date +%s) - start))
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | sed 's/^/   /'
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "   seconds: $elapsed, inputs a second: $((executed / (elapsed > 0 ? elapsed : 1)))"
    if [ "${FUZZ_KEEP_CORPUS:-0}" = 1 ]; then
      "$build/fuzz/$target" -merge=1 $(target_flags "$target") "$seeds" "$corpus" \
        >"$build/$target.merge.log" 2>&1
      echo "   corpus: $(find "$seeds" -type f | wc -l) inputs in fuzz/corpus/$target"
    fi
  else
    failed+=("$target")
    tail -n 40 "$log"
    echo "   FINDING in $target: see $log and $findings/"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: no finding in ${#targets[@]} target(s)"
