// ThreadSanitizer's options for a program of the project's (the program itself, the test
// programs), included once by the source that holds its main function. In a ThreadSanitizer
// build the first report ends the process with status 66, so that no test can pass over one,
// and the fault signals are left to the program's own handlers and the system, as in every
// other build; elsewhere it adds nothing. (A source compiled without the instrumentation
// but linked with it, such as the fault test program's, defines JDCONVERT_TSAN_OPTIONS.)
#pragma once

#if defined(__SANITIZE_THREAD__) || defined(JDCONVERT_TSAN_OPTIONS)
extern "C" const char* __tsan_default_options() {
  return "halt_on_error=1:exitcode=66:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
         "handle_sigill=0:handle_abort=0";
}
#endif
