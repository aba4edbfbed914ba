// The 24-character field of arbitrary doubles: every 8 bytes of the input are one double,
// whose field must be the one the C library's exact digits give, and whose quick road (when
// it takes the double) must give the general road's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/double_field.h"
#include "console/fixed_field.h"
#include "fuzz/sanitizer_options.h"
#include "tests/differential/double_field_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + sizeof(double) <= size; at += sizeof(double)) {
    double value;
    std::memcpy(&value, data + at, sizeof value);
    const std::string difference =
        jdcheck::double_field_difference(value, jd::format_double_field(value));
    if (!difference.empty()) {
      std::fprintf(stderr, "%s\n", difference.c_str());
      std::abort();
    }
    jd::DoubleField quick;
    if (jd::format_fixed_field(value, quick) && quick != jd::format_double_field_generally(value)) {
      std::fprintf(stderr, "the quick road's field of %a differs from the general road's\n", value);
      std::abort();
    }
  }
  return 0;
}
