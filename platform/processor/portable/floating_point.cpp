// The floating-point control state by <cfenv> alone, on every processor but x86 (on aarch64
// the trap enables of FPCR). Double arithmetic has a 53-bit significand there already.
#include "platform/processor/floating_point.h"

#include <fenv.h>  // fedisableexcept and fegetexcept, the C library's own

#include <cfenv>

#include "platform/process/test_hooks.h"

namespace jd::platform {

void set_double_precision() { std::fesetround(FE_TONEAREST); }

void clear_floating_point_flags() { std::feclearexcept(FE_ALL_EXCEPT); }

void mask_floating_point_exceptions() { fedisableexcept(FE_ALL_EXCEPT); }

FloatingPointControl floating_point_control() {
  FloatingPointControl control;
  control.trapped = fegetexcept();
  control.rounding = std::fegetround();
  control.raised_flags = std::fetestexcept(FE_ALL_EXCEPT);
  return control;
}

}  // namespace jd::platform
