// The command line. The program ignores its arguments, except the two that console tools
// are expected to answer: a lone `--help` or `--version`.
#pragma once

namespace jd {

// With exactly one argument, `--help` or `--version`, writes to the standard output, with LF
// line ends, the usage text (in Italian: what the program does, its environment variables,
// where its manual is) or the program's name and version, and ends the process with status
// 0 before start-up touches anything. Every other argument list, these two among others
// included, returns and is ignored. Gives no condition.
void answer_help_or_version(int argc, const char* const* argv);

}  // namespace jd
