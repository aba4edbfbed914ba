#!/usr/bin/env bash
# Builds every fuzz target (fuzz/*_fuzz.cpp) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for FUZZ_SECONDS seconds (default 60) starting
# from its seeds in fuzz/corpus/<target>/. Fails when any target finds a crash, a sanitizer
# report, a leak, a timeout or a broken check; what it found is kept under
# $FUZZ_BUILD/findings/<target>/.
#
#   fuzz/run.sh                  # every target, 60 seconds each
#   FUZZ_SECONDS=600 fuzz/run.sh double_field_fuzz
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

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

failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"      # what this run adds; the seeds stay as they are
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  log="$build/$target.log"
  echo "== $target: $seconds s"
  # -close_fd_mask=3: the program's own output and reports go to /dev/null; libFuzzer and
  # the sanitizers keep the real error stream.
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | sed 's/^/   /'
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
