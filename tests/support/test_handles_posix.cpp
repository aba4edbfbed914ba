// The POSIX form of support/test_handles.h: descriptors, pipes, a sequenced-packet socket.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/test_handles.h"

namespace jd::test {

Handle file_holding(const std::string& bytes) {
  char name[] = "/tmp/jdconvert-input-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return -1;
  unlink(name);
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

Handle pipe_holding(const std::string& bytes) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  bool whole = bytes.empty() ||
               write(fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  (void)whole;  // a short write shows as a wrong value in the test
  close(fds[1]);
  return fds[0];
}

Handle pipe_that_would_wait(const std::string& bytes, Handle* writer) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  bool whole = bytes.empty() ||
               write(fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  (void)whole;
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  *writer = fds[1];
  return fds[0];
}

int would_wait_code() { return EAGAIN; }

int position_before_start_code() { return EINVAL; }

int end_of_pipe_code() { return 0; }

Handle null_device_for_reading() { return open("/dev/null", O_RDONLY); }

bool is_null_device(Handle handle) {
  struct stat st, null_st;
  return fstat(handle, &st) == 0 && stat("/dev/null", &null_st) == 0 && S_ISCHR(st.st_mode) &&
         st.st_rdev == null_st.st_rdev;
}

void close_handle(Handle handle) { close(handle); }

bool is_open(Handle handle) { return fcntl(handle, F_GETFD) != -1; }

std::int64_t position_of(Handle handle) { return lseek(handle, 0, SEEK_CUR); }

bool set_position(Handle handle, std::int64_t position) {
  return lseek(handle, static_cast<off_t>(position), SEEK_SET) == position;
}

AsStandardStream::AsStandardStream(platform::StandardStream stream, Handle handle)
    : stream_(stream), standard_(static_cast<int>(stream)), saved_(dup(standard_)) {
  dup2(handle, standard_);
}

AsStandardStream::~AsStandardStream() {
  dup2(saved_, standard_);
  close(saved_);
}

Pipe::Pipe() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  read_ = fds[0];
  write_ = fds[1];
  path_ = "/dev/fd/" + std::to_string(write_);
}

Pipe::~Pipe() {
  close_read_end();
  if (write_ >= 0) close(write_);
}

Handle Pipe::write_end() const { return write_; }

void Pipe::close_read_end() {
  if (read_ >= 0) close(read_);
  read_ = -1;
}

std::string Pipe::drain() {
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = read(read_, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  return got;
}

std::string Pipe::path() const { return path_; }

HeldPipe::HeldPipe(std::size_t capacity) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(capacity));
  reader_ = fds[0];
  writer_ = fds[1];
}

HeldPipe::~HeldPipe() {
  close_writer();
  if (reader_ >= 0) close(reader_);
}

void HeldPipe::close_writer() {
  if (writer_ >= 0) close(writer_);
  writer_ = -1;
}

std::size_t HeldPipe::held() const {
  int bytes = 0;
  return ioctl(reader_, FIONREAD, &bytes) == 0 ? static_cast<std::size_t>(bytes) : 0;
}

std::string HeldPipe::take_held() {
  std::string got(held(), '\0');
  const ssize_t n = got.empty() ? 0 : read(reader_, got.data(), got.size());
  got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return got;
}

std::string HeldPipe::read_some() {
  char buf[4096];
  const ssize_t n = read(reader_, buf, sizeof buf);
  return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

int timed_out_code() { return ETIMEDOUT; }

RefusingDevice::RefusingDevice() = default;

RefusingDevice::~RefusingDevice() {
  if (opened_ >= 0) close(opened_);
}

std::string RefusingDevice::name() const { return "/dev/full"; }

Handle RefusingDevice::write_end() const {
  if (opened_ < 0) opened_ = open("/dev/full", O_WRONLY | O_CLOEXEC);
  return opened_;
}

void RefusingDevice::refuse() {}

int RefusingDevice::code() const { return ENOSPC; }

MessageChannel::MessageChannel() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) return;
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  read_ = fds[0];
  write_ = fds[1];
}

MessageChannel::~MessageChannel() {
  close(read_);
  close(write_);
}

std::vector<std::string> MessageChannel::writes() {
  std::vector<std::string> got;
  static char buf[16384];
  ssize_t n;
  while ((n = read(read_, buf, sizeof buf)) > 0) got.emplace_back(buf, static_cast<size_t>(n));
  return got;
}

std::string path_in(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

Handle open_existing(const std::string& path) { return open(path.c_str(), O_RDWR); }

const char* unreadable_page() {
  return static_cast<const char*>(
      mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
}

bool is_mapped(const void* address) {
  const auto page_size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t page = reinterpret_cast<std::uintptr_t>(address) & ~(page_size - 1);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the page that holds the address
  return msync(reinterpret_cast<void*>(page), page_size, MS_ASYNC) == 0 || errno != ENOMEM;
}

void set_environment(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void unset_environment(const std::string& name) { unsetenv(name.c_str()); }

std::string system_line(int, const char* posix_text) {
  return std::string("forrtl: ") + posix_text + "\r\r\n";
}

std::string as_regex(const std::string& text) { return text; }

std::string as_seen_by_death_test(const std::string& text) { return text; }

int exit_status_seen(std::uint32_t status) { return static_cast<int>(status & 0xFFu); }

void hold_stream_locked(std::FILE* stream) { flockfile(stream); }

int severe_exit_status(int condition_number) { return condition_number; }

}  // namespace jd::test
