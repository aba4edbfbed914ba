// The devices that FOR_READ and FOR_PRINT can name, and the files they are opened as on this
// system, as the mapping of the platform has them; nothing is opened.
#include "platform/files/device_path.h"

#include <gtest/gtest.h>

#include <string>

namespace jd::platform {
namespace {

struct DeviceCase {
  const char* name;
  const char* path;  // nullptr: no device of the table
};
void PrintTo(const DeviceCase& c, std::ostream* out) { *out << c.name; }
class DeviceTable : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceTable, MapsTheNameToItsFile) {
  const char* path = device_path(GetParam().name);
  if (GetParam().path == nullptr) {
    EXPECT_EQ(path, nullptr) << path;
  } else {
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, GetParam().path);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceTable,
    ::testing::Values(DeviceCase{"NUL", "/dev/null"}, DeviceCase{"PRN", "/dev/lp0"},
                      DeviceCase{"LPT1", "/dev/lp0"}, DeviceCase{"LPT2", "/dev/lp1"},
                      DeviceCase{"LPT3", "/dev/lp2"}, DeviceCase{"LPT4", "/dev/lp3"},
                      DeviceCase{"AUX", "/dev/ttyS0"}, DeviceCase{"COM1", "/dev/ttyS0"},
                      DeviceCase{"COM2", "/dev/ttyS1"}, DeviceCase{"COM3", "/dev/ttyS2"},
                      DeviceCase{"COM4", "/dev/ttyS3"}, DeviceCase{"LINE", "/dev/tty"},
                      DeviceCase{"CONIN$", "/dev/tty"}, DeviceCase{"CONOUT$", "/dev/tty"},
                      // Not devices of the table: opened as files of those names.
                      DeviceCase{"LPT5", nullptr}, DeviceCase{"COM5", nullptr},
                      DeviceCase{"COM0", nullptr}, DeviceCase{"LPT", nullptr},
                      DeviceCase{"CON", nullptr}, DeviceCase{"com1", nullptr}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (c == '$') c = '_';
      return name + (info.param.path == nullptr ? "_none" : "");
    });

}  // namespace
}  // namespace jd::platform
