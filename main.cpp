// jdconvert: converts a civil date and time into its Julian Day. Arguments are ignored, but
// for a lone --help or --version.
#include "dialogue/jdconvert.h"
#include "platform/process/sanitizer_options.h"
#include "runtime/help_and_version.h"
#include "runtime/start_up.h"

int main(int argc, char** argv) {
  jd::answer_help_or_version(argc, argv);
  jd::start_program(jd::JDCONVERT);
}
