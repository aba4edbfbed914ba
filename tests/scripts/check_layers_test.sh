#!/usr/bin/env bash
# The arrows that scripts/check-layers holds the tree to, in small trees made here: each case
# starts from a tree that keeps every rule, changes a file or two, and the script passes it
# or names what breaks a rule. Most cases are about the interface being what the layers above
# ask: a function of platform/<subsystem>/ needs a caller above the platform, in its shared
# code or on both systems; a name in a comment, a longer name that holds it, or the file that
# defines it is no caller, and an overload or a declaration under two #if branches is one
# function.
#
#   check_layers_test.sh
#
# Exits 77, saying why, without git.
set -euo pipefail
source "$(dirname "$0")/git_scratch.sh"

# write PATH: the file, from the standard input, in the case's tree.
write() {
  mkdir -p "$(dirname "$tree/$1")"
  cat >"$tree/$1"
}

# start NAME: a tree that keeps every rule. The console reads through the interface's
# read_from, which each system defines.
start() {
  name=$1
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/scripts"
  cp "$source_dir/scripts/check-layers" "$tree/scripts/"
  git -C "$tree" init -q
  write platform/files/file_io.h <<'EOF'
// Reads.
#pragma once

#include <cstddef>

namespace jd::platform {

using Handle = int;
struct IoResult {
  bool ok = false;
};

// Reads `size` bytes (a comment that names read_from(), then more text).
IoResult read_from(Handle handle, void* buffer, std::size_t size);

}  // namespace jd::platform
EOF
  for system in posix windows; do
    write "platform/$system/files/file_io.cpp" <<'EOF'
#include "platform/files/file_io.h"

namespace jd::platform {

IoResult read_from(Handle, void*, std::size_t) { return {}; }

}  // namespace jd::platform
EOF
  done
  write console/read_record.cpp <<'EOF'
#include "platform/files/file_io.h"

namespace jd {

bool read_record(platform::Handle handle) {
  char byte;
  return platform::read_from(handle, &byte, 1).ok;
}

}  // namespace jd
EOF
}

# declare DECLARATION...: adds the lines to the interface header file_io.h, before its end.
declare() {
  local header=$tree/platform/files/file_io.h
  { sed '$d' "$header"; printf '%s\n' "$@" ''; tail -n 1 "$header"; } >"$header.new"
  mv "$header.new" "$header"
}

# expect passes|fails [TEXT...]: the script's verdict on the tree, and each TEXT a line of
# its output, which stays in $output.
expect() {
  local verdict=$1 status=0 text
  output=""
  shift
  git -C "$tree" add -A
  output=$("$tree/scripts/check-layers" 2>&1) || status=$?
  if [ "$verdict" = passes ] && [ "$status" -ne 0 ]; then
    fault "$name: failed, not passed:"$'\n'"$output"
  elif [ "$verdict" = fails ] && [ "$status" -eq 0 ]; then
    fault "$name: passed, not failed"
  fi
  for text in "$@"; do
    grep -qxF -- "$text" <<<"$output" || fault "$name: no line '$text' in:"$'\n'"$output"
  done
}

start "the tree that keeps every rule"
expect passes

start "a function that only its own system's file calls"
declare "bool takes_writes_in_part(Handle handle);"
for system in posix windows; do
  write "platform/$system/files/part.cpp" <<'EOF'
#include "platform/files/file_io.h"
namespace jd::platform {
bool takes_writes_in_part(Handle handle) { return handle > 2; }
bool write_lines(Handle handle) { return takes_writes_in_part(handle); }
}  // namespace jd::platform
EOF
done
expect fails "platform/files/file_io.h: takes_writes_in_part"

start "a function that both systems call from another room"
declare "bool takes_writes_in_part(Handle handle);"
for system in posix windows; do
  write "platform/$system/files/part.cpp" <<<'bool jd::platform::takes_writes_in_part(int) { return true; }'
  write "platform/$system/signals/event_end.cpp" <<'EOF'
namespace jd::platform {
void end() { if (takes_writes_in_part(2)) return; }
}  // namespace jd::platform
EOF
done
expect passes

start "a function that one system alone calls from another room"
declare "bool takes_writes_in_part(Handle handle);"
write platform/posix/signals/event_end.cpp <<<'void end() { jd::platform::takes_writes_in_part(2); }'
expect fails "platform/files/file_io.h: takes_writes_in_part"

start "a function of the shared code that one system alone calls"
declare "int ending_thread();"
write platform/files/ending.cpp <<<'int jd::platform::ending_thread() { return 1; }'
write platform/posix/terminal/modes.cpp <<<'bool held() { return jd::platform::ending_thread() != 0; }'
expect passes

start "names in comments, strings and longer names above the platform"
declare "void read(Handle handle);" "void yield_processor();"
write runtime/report.cpp <<'EOF'
// read(2) and yield_processor() are named here only: /* yield_processor(); */
/* a comment over lines:
   read(0); */
const char* kText = "yield_processor()";
int read_answer() { return 'r'; }
EOF
expect fails "platform/files/file_io.h: read" "platform/files/file_io.h: yield_processor"

start "overloads and the two branches of an #if"
declare "#if defined(_WIN32)" "bool is_standard_handle(Handle handle);" "#else" \
  "constexpr bool is_standard_handle(Handle handle) { return handle >= 0 && handle <= 2; }" \
  "#endif" "IoResult read_from(Handle handle, char* buffer);"
write dialogue/ask.cpp <<<'bool ask() { return jd::platform::is_standard_handle(0); }'
expect passes

start "declarations over lines, with attributes and templates"
declare "[[noreturn]] void" "end_process(" "    int status);" \
  "template <typename Done>" "bool wait_until(Done done) {" "  return done() || step_once();" "}" \
  "bool step_once();" "extern \"C\" void __gcov_dump(void);" "using ProcessEnding = void (*)(int);"
# What an inline body calls in its own header is the header's own work, not the layers above.
expect fails "platform/files/file_io.h: end_process" "platform/files/file_io.h: wait_until" \
  "platform/files/file_io.h: step_once"
! grep -qE "__gcov_dump|ProcessEnding" <<<"$output" ||
  fault "$name: a name of the system's own or a type named as an uncalled function"

start "calls from the code every system shares, and a hook of the tests"
declare "bool takes_writes_in_part(Handle handle);"
declare "bool write_lines(Handle handle);"
write platform/files/line_writes.cpp <<<'bool cut() { return jd::platform::takes_writes_in_part(1); }'
write platform/process/bounded_wait.h <<'EOF'
#pragma once
namespace jd::platform {
inline bool wait() { return write_lines(1); }
}  // namespace jd::platform
EOF
write dialogue/ask.cpp <<<'bool ask() { return jd::platform::wait(); }'
write platform/process/test_hooks.h <<'EOF'
#pragma once
namespace jd::platform {
void place_fuzz_input(const char* bytes);
}  // namespace jd::platform
EOF
expect passes

start "an include that points up"
write runtime/report.cpp <<<'#include "console/read_record.h"'
expect fails "runtime/report.cpp:1:console/read_record.h"

start "a layer that reaches past the interface"
write console/connect.cpp <<<'#include "platform/posix/files/standard_placeholder.h"'
expect fails "console/connect.cpp:1:platform/posix/files/standard_placeholder.h"

start "an interface that names the system's own"
declare "int process_id(pid_t id);"
write runtime/report.cpp <<<'int id() { return jd::platform::process_id(0); }'
expect fails "platform/files/file_io.h:$(grep -n pid_t "$tree/platform/files/file_io.h" | cut -d: -f1):int process_id(pid_t id);"

start "rooms of platform/ that include each other"
write platform/posix/files/file_io.cpp <<<'#include "platform/posix/signals/event_end.h"'
write platform/posix/signals/event_end.cpp <<<'#include "platform/posix/files/file_io.h"'
expect fails

verdict "every tree judged as expected"
