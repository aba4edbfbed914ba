// The system's text for an error code as a report line shows it: one line, ending in CR LF,
// cut to fit the buffer.
#include "platform/files/system_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace jd::platform {
namespace {

TEST(SystemError, TextOfACodeEndsInCrLfAndIsCutToFit) {
  const int code = no_such_device_code();
  char text[512];
  const std::size_t length = copy_system_message_text(code, text, sizeof text);
  ASSERT_GT(length, 2u);
  EXPECT_EQ(std::strlen(text), length);
  const std::string whole(text, length);
  EXPECT_TRUE(whole.ends_with("\r\n")) << whole;
  EXPECT_EQ(whole.find_first_of("\r\n"), length - 2) << "one line, one line end: " << whole;

  for (std::size_t size : {std::size_t{1}, std::size_t{8}, length, length + 1}) {
    char small[512];
    std::memset(small, '#', sizeof small);
    const std::size_t cut = copy_system_message_text(code, small, size);
    EXPECT_EQ(cut, std::min(length, size - 1)) << "size " << size;
    EXPECT_EQ(small[cut], '\0') << "size " << size;
    EXPECT_EQ(std::string(small, cut), whole.substr(0, cut)) << "size " << size;
    EXPECT_EQ(small[size], '#') << "nothing beyond the buffer, size " << size;
  }
}

}  // namespace
}  // namespace jd::platform
