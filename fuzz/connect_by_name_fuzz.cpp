// The connection of a default unit by the name FOR_READ or FOR_PRINT gives: the blanks
// trimmed, the device table with and without extensions, full paths and the 256-character
// limit, and the open itself. The first byte chooses the direction; the rest, up to a zero
// byte as in an environment variable, is the name. A connection either has a handle or fails
// with a condition that an open can give, and the name it keeps is one a unit can hold.
//
// The names stay in the working directory: each "/" becomes "_", so a name can only make
// files there, which are removed after each input. The process works in a memory file system
// of its own, with a /dev of its own that holds only null, zero and urandom, so the printer
// and serial devices of the table are missing and never opened. Without the right to set
// that up (not root), names of those devices are left out.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/connect_by_name.h"
#include "console/unit_block.h"
#include "fuzz/sanitizer_options.h"
#include "platform/files/device_path.h"
#include "platform/files/file_type.h"

namespace {

bool g_own_devices = false;

[[noreturn]] void fault(const char* what, std::string_view name, const jd::Connection& c) {
  std::fprintf(stderr, "connection of \"%.*s\": %s (condition %d, kept name \"%s\")\n",
               static_cast<int>(name.size()), name.data(), what, jd::condition_number(c.failure),
               c.file_name.c_str());
  std::abort();
}

bool a_memory_file_system_at(const char* path, const char* options) {
  return ::mount("jdfuzz", path, "tmpfs", MS_NOSUID, options) == 0;
}

// A mount namespace of the process's own, with memory file systems on /dev and /mnt.
bool work_apart() {
  if (::unshare(CLONE_NEWNS) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (!a_memory_file_system_at("/dev", "size=64k,mode=0755")) return false;
  const struct {
    const char* name;
    unsigned minor;
  } devices[] = {{"/dev/null", 3}, {"/dev/zero", 5}, {"/dev/urandom", 9}};
  for (const auto& d : devices)
    if (::mknod(d.name, S_IFCHR | 0666, makedev(1, d.minor)) != 0) return false;
  if (::symlink("/proc/self/fd", "/dev/fd") != 0) return false;
  return a_memory_file_system_at("/mnt", "size=4m,nr_inodes=1024,mode=0755") &&
         ::chdir("/mnt") == 0;
}

std::string g_directory;  // the working directory without a namespace of its own

void remove_directory() { ::rmdir(g_directory.c_str()); }

// The name's upper-case base opens a device by name: one of the table other than NUL.
bool names_a_real_device(std::string_view name) {
  std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  name.remove_prefix(first);
  std::string base(name.substr(0, name.rfind('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return base != "NUL" && jd::platform::device_path(base) != nullptr;
}

bool a_failure_of_an_open(jd::RuntimeCondition c) {
  namespace k = jd::condition;
  return c == k::kFileNotFound || c == k::kPermissionDenied || c == k::kNoSuchDevice ||
         c == k::kCannotOverwrite || c == k::kFileNameError || c == k::kOpenFailure;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_own_devices = work_apart();
  if (!g_own_devices) {
    char directory[] = "/tmp/jdfuzz-connect-XXXXXX";
    if (::mkdtemp(directory) == nullptr || ::chdir(directory) != 0) {
      std::perror("connect_by_name_fuzz: working directory");
      std::abort();
    }
    g_directory = directory;
    std::atexit(remove_directory);
    std::fprintf(stderr, "connect_by_name_fuzz: no namespace of its own; devices left out\n");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto direction =
      data[0] % 2 ? jd::platform::Direction::Output : jd::platform::Direction::Input;
  std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
  name = name.substr(0, name.find('\0'));
  for (char& c : name)
    if (c == '/') c = '_';
  if (!g_own_devices && names_a_real_device(name)) return 0;

  const jd::Connection c = jd::connect_by_name(name, direction);
  if (c.file_name.size() > jd::kFileNameCapacity) fault("a name longer than a unit holds", name, c);
  if (!c.file_name.empty() && c.file_name.front() == ' ') fault("a leading blank kept", name, c);
  if (c.failure != jd::kNoCondition) {
    if (!a_failure_of_an_open(c.failure)) fault("a condition no open gives", name, c);
    if (c.handle != jd::platform::kNoHandle) fault("a handle beside a failure", name, c);
    return 0;
  }
  if (c.handle == jd::platform::kNoHandle) fault("neither a handle nor a failure", name, c);
  if (c.opened_by_name) {
    if (jd::platform::is_standard_handle(c.handle)) fault("a standard handle taken", name, c);
    const bool a_file = jd::platform::file_type(c.handle) == jd::platform::FileType::Disk;
    ::close(c.handle);
    if (a_file) ::unlink(c.file_name.c_str());
  } else if (!jd::platform::is_standard_handle(c.handle)) {
    fault("a handle neither opened nor standard", name, c);
  }
  return 0;
}
