#include "console/connect_by_name.h"

#include <array>
#include <cctype>

#include "console/open_failure_condition.h"
#include "console/unit_block.h"
#include "platform/files/device_path.h"
#include "platform/files/file_type.h"
#include "platform/files/full_path.h"
#include "platform/files/open_by_name.h"
#include "platform/files/system_error.h"

namespace jd {
namespace {

// Leading blanks go, and trailing blanks and NULs. The explicit length 2 is needed because a view
// made from the literal alone would end at the NUL. When nothing but NULs follows the blanks, last
// is npos, last + 1 wraps to 0 and the result is empty.
std::string_view trimmed(std::string_view value) {
  std::size_t first = value.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  value.remove_prefix(first);
  std::size_t last = value.find_last_not_of(std::string_view(" \0", 2));
  return value.substr(0, last + 1);
}

std::string upper_case(std::string_view text) {
  std::string upper(text);
  // std::toupper is undefined for negative values other than EOF, which a plain char above 127 can
  // be, hence the cast to unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Only these names still count as devices when an extension follows them.
bool device_despite_extension(const std::string& base) {
  static constexpr std::array<std::string_view, 8> kNames{"CON",  "PRN",  "AUX",  "NUL",
                                                          "COM1", "COM2", "COM3", "COM4"};
  for (std::string_view name : kNames)
    if (base == name) return true;
  return false;
}

enum class DeviceKind { NotADevice, StandardOutput, StandardError, StandardInput, OpenedByName };

// Expects a name already in upper case. The names tested first map to the process's standard
// streams and never reach the device_path lookup.
DeviceKind device_kind(const std::string& upper_base) {
  if (upper_base == "CON" || upper_base == "CONOUT$" || upper_base == "USER")
    return DeviceKind::StandardOutput;
  if (upper_base == "ERR") return DeviceKind::StandardError;
  if (upper_base == "CONIN$") return DeviceKind::StandardInput;
  if (platform::device_path(upper_base)) return DeviceKind::OpenedByName;
  return DeviceKind::NotADevice;
}

Connection standard(platform::StandardStream stream, std::string_view name) {
  Connection c;
  c.handle = platform::standard_handle(stream);
  c.file_name = name;
  return c;
}

// The open's outcome as the unit's connection: its handle, or the condition of the failure.
Connection connection_of(const platform::OpenResult& r, std::string_view file_name) {
  Connection c;
  c.file_name = file_name;
  if (r.handle == platform::kNoHandle) {
    OpenFailure failure = open_failure_condition(r.error);
    c.failure = failure.condition;
    // The error number is kept only for failures that ask for it; otherwise system_error stays 0.
    if (failure.keeps_system_error) c.system_error = r.error;
    return c;
  }
  c.handle = r.handle;
  c.opened_by_name = true;
  c.read_only = r.read_only;
  return c;
}

// A name without a device on this system is no such device.
Connection device(const char* path, std::string_view file_name) {
  if (path == nullptr)
    return connection_of({platform::kNoHandle, false, platform::no_such_device_code()}, file_name);
  return connection_of(platform::open_device(path), file_name);
}

Connection file(const std::string& name, platform::Direction direction) {
  std::string path = platform::full_path(name);
  // A path that is too long is never opened; its first kFileNameCapacity characters stay as the
  // name for the report.
  if (path.size() > kFileNameCapacity) {
    Connection c;
    c.file_name = path.substr(0, kFileNameCapacity);
    c.failure = condition::kFileNameError;
    return c;
  }
  return connection_of(platform::open_by_name(path, direction), path);
}

}  // namespace

// "con.txt" has the base "con", which counts as a device despite the extension, so it becomes
// standard output under the name "con". "conin$.txt" is a file, because CONIN$ is not in that
// short list.
Connection connect_by_name(std::string_view variable_value, platform::Direction direction) {
  std::string_view name = trimmed(variable_value);
  std::size_t dot = name.rfind('.');
  std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
  std::string upper_base = upper_case(base);
  // A dot at the very end is no extension: "conin$." is still looked up as the device CONIN$.
  bool has_extension = dot != std::string_view::npos && dot + 1 < name.size();
  DeviceKind kind = has_extension && !device_despite_extension(upper_base)
                        ? DeviceKind::NotADevice
                        : device_kind(upper_base);
  switch (kind) {
    case DeviceKind::StandardOutput: return standard(platform::StandardStream::Output, base);
    case DeviceKind::StandardError: return standard(platform::StandardStream::Error, base);
    case DeviceKind::StandardInput: return standard(platform::StandardStream::Input, base);
    case DeviceKind::OpenedByName: return device(platform::device_path(upper_base), base);
    case DeviceKind::NotADevice: break;
  }
  return file(std::string(name), direction);
}

Connection connect_console(platform::StandardStream stream, std::string_view console_name) {
  if (platform::standard_handle(stream) == platform::kNoHandle)
    return connect_console_by_name(console_name);
  return standard(stream, console_name);
}

Connection connect_console_by_name(std::string_view console_name) {
  return device(platform::device_path(upper_case(console_name)), console_name);
}

RuntimeCondition adopt_connection(UnitBlock& unit, const Connection& connection) {
  // The name and the error are stored before the failure test, so a report can use them; on
  // failure the unit's handle, file type and flags keep their former values.
  unit.file_name = connection.file_name;
  unit.last_system_error = static_cast<std::uint32_t>(connection.system_error);
  if (connection.failure != kNoCondition) return connection.failure;
  unit.handle = connection.handle;
  unit.file_type = platform::file_type(connection.handle);
  unit.opened_by_name = connection.opened_by_name;
  unit.read_only = connection.read_only;
  return kNoCondition;
}

}  // namespace jd
