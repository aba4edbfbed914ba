// jdconvert: converts a civil date and time into its Julian Day. Arguments are ignored.
#include "runtime/start_up.h"

int main() { jd::start_program(); }
