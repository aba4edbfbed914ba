#!/usr/bin/env bash
# bench/answers.sh COUNT: the answers of COUNT conversions on standard output, seven lines
# a conversion: year, month, day, hour, minute, second, then "s" to go on ("n" after the
# last one). Every answer is accepted at once, so each conversion writes eight records:
# six prompts, the result and the repeat question.
set -euo pipefail
awk -v n="${1:?count}" 'BEGIN {
  for (i = 0; i < n; i++)
    printf "%d\n%d\n%d\n%d\n%d\n%.1f\n%s\n", 1583 + i % 900, 1 + i % 12, 1 + i % 28,
           i % 25, i % 60, (i % 600) / 10, (i < n - 1) ? "s" : "n"
}'
