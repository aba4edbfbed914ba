// The standard handles as the process was given them, and the devices opened by their names.
#include "platform/files/handle.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/files/device_path.h"

namespace jd::platform {
namespace {

TEST(StandardHandles, AreTheOnesTheProcessWasGiven) {
  reserve_standard_descriptors();
  const struct {
    StandardStream stream;
    DWORD id;
  } streams[] = {{StandardStream::Input, STD_INPUT_HANDLE},
                 {StandardStream::Output, STD_OUTPUT_HANDLE},
                 {StandardStream::Error, STD_ERROR_HANDLE}};
  for (const auto& s : streams) {
    HANDLE given = ::GetStdHandle(s.id);
    const Handle expected = given == nullptr || given == INVALID_HANDLE_VALUE
                                ? kNoHandle
                                : reinterpret_cast<Handle>(given);
    EXPECT_EQ(standard_handle(s.stream), expected) << static_cast<int>(s.stream);
    EXPECT_EQ(is_standard_handle(expected), expected != kNoHandle);
  }
  EXPECT_FALSE(is_standard_handle(kNoHandle));
  HANDLE other = ::CreateFileA("NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(is_standard_handle(reinterpret_cast<Handle>(other)));
  ::CloseHandle(other);
}

TEST(DevicePath, DevicesAreOpenedByTheirOwnNames) {
  for (const char* device :
       {"NUL", "PRN", "AUX", "LINE", "COM1", "COM4", "LPT1", "LPT4", "CONIN$", "CONOUT$"}) {
    const char* path = device_path(device);
    ASSERT_NE(path, nullptr) << device;
    EXPECT_STREQ(path, device);
  }
  // Opened as files of those names, or the console by the standard handles.
  for (const char* other : {"CON", "ERR", "COM5", "LPT0", "nul", "NUL.TXT", ""})
    EXPECT_EQ(device_path(other), nullptr) << other;
}

}  // namespace
}  // namespace jd::platform
