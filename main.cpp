// jdconvert: converts a civil date and time into its Julian Day. Arguments are ignored.
#include "dialogue/jdconvert.h"
#include "runtime/start_up.h"

int main() { jd::start_program(jd::JDCONVERT); }
