// The C library's rounding-direction and exception-flag functions of <cfenv>, answered by
// the program itself on x86. The C++ run-time the program holds (std::from_chars and
// std::to_chars) and the run-time's own start-up call fegetround, fesetround, feclearexcept
// and fetestexcept; glibc keeps them in libm, a whole library to load at every start for
// four small functions. The program's link (CMakeLists.txt, --wrap) sends those calls
// here (platform/x86/floating_point_environment.cpp), and libm is not loaded. Each does what
// glibc's does for every argument.
#pragma once

#if defined(__i386__) || defined(__x86_64__)
#define JDCONVERT_ANSWERS_FLOATING_POINT_ENVIRONMENT 1

// The linker names a wrapped function __wrap_<name>.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" int __wrap_fegetround();
extern "C" int __wrap_fesetround(int direction);
extern "C" int __wrap_feclearexcept(int excepts);
extern "C" int __wrap_fetestexcept(int excepts);
// NOLINTEND(bugprone-reserved-identifier)
#endif
