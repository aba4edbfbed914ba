// Windows's error codes in the classes that choose the run-time's conditions, the reads whose
// failure ends the input, and a code the system has no text for (the texts' shape:
// tests/platform/files/system_error_test.cpp).
#include "platform/files/system_error.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace jd::platform {
namespace {

TEST(SystemError, CodesFallInTheirClasses) {
  struct Case {
    DWORD code;
    SystemErrorClass expected;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, SystemErrorClass::FileNotFound},
      {ERROR_PATH_NOT_FOUND, SystemErrorClass::FileNotFound},
      {ERROR_ACCESS_DENIED, SystemErrorClass::AccessDenied},
      {ERROR_WRITE_PROTECT, SystemErrorClass::AccessDenied},
      {ERROR_INVALID_DRIVE, SystemErrorClass::NoSuchDevice},
      {ERROR_BAD_UNIT, SystemErrorClass::NoSuchDevice},
      {ERROR_FILE_EXISTS, SystemErrorClass::FileExists},
      {ERROR_ALREADY_EXISTS, SystemErrorClass::FileExists},
      {ERROR_INVALID_NAME, SystemErrorClass::InvalidName},
      {ERROR_BAD_PATHNAME, SystemErrorClass::InvalidName},
      {ERROR_FILENAME_EXCED_RANGE, SystemErrorClass::InvalidName},
      {ERROR_TOO_MANY_OPEN_FILES, SystemErrorClass::TooManyOpenFiles},
      {ERROR_SHARING_VIOLATION, SystemErrorClass::Other},
      {ERROR_BROKEN_PIPE, SystemErrorClass::Other},
      {ERROR_SUCCESS, SystemErrorClass::Other},
  };
  for (const Case& c : cases)
    EXPECT_EQ(classify_system_error(static_cast<int>(c.code)), c.expected) << "code " << c.code;
  EXPECT_EQ(classify_system_error(no_such_device_code()), SystemErrorClass::NoSuchDevice);
}

TEST(SystemError, FailedReadEndsTheInputOnlyWhereTheSystemSaysSo) {
  EXPECT_TRUE(read_failure_is_end_of_file(ERROR_HANDLE_EOF, false));
  EXPECT_TRUE(read_failure_is_end_of_file(ERROR_HANDLE_EOF, true));
  // The writer of the standard input's pipe has gone; a pipe FOR_READ names is another matter.
  EXPECT_TRUE(read_failure_is_end_of_file(ERROR_BROKEN_PIPE, true));
  EXPECT_FALSE(read_failure_is_end_of_file(ERROR_BROKEN_PIPE, false));
  EXPECT_FALSE(read_failure_is_end_of_file(ERROR_ACCESS_DENIED, true));
  EXPECT_FALSE(read_failure_is_end_of_file(ERROR_OPERATION_ABORTED, true));
}

TEST(SystemError, CodeWithoutATextGivesNone) {
  // Bit 29 marks a code of an application's own: the system has no text for it.
  const int code = 0x2000'4A44;
  char text[64];
  std::memset(text, '#', sizeof text);
  EXPECT_EQ(copy_system_message_text(code, text, sizeof text), 0u);
  EXPECT_EQ(text[0], '\0');
}

}  // namespace
}  // namespace jd::platform
