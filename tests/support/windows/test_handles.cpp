// The Windows form of support/test_handles.h: the system's handles, anonymous pipes, and named
// pipes where a test needs a name that opens the pipe anew or a pipe that keeps messages.
#include "support/test_handles.h"

#include <stdlib.h>
#include <windows.h>

#include <atomic>
#include <cctype>

#include "platform/files/handle.h"
#include "platform/files/system_error.h"

namespace jd::test {
namespace {

HANDLE as_system(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle as_ours(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? platform::kNoHandle : reinterpret_cast<Handle>(handle);
}

bool write_whole(HANDLE handle, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                     nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

// Room for every pipe_holding of the tests, which write all of it before anyone reads.
constexpr DWORD kPipeCapacity = 1 << 20;

// A name of its own for each named pipe of this process.
std::string fresh_pipe_name() {
  static std::atomic<unsigned> made{0};
  return "\\\\.\\pipe\\jdconvert-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(made.fetch_add(1));
}

}  // namespace

Handle file_holding(const std::string& bytes) {
  char directory[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  if (::GetTempPathA(sizeof directory, directory) == 0 ||
      ::GetTempFileNameA(directory, "jdc", 0, name) == 0)
    return platform::kNoHandle;
  HANDLE file = ::CreateFileA(
      name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return platform::kNoHandle;
  write_whole(file, bytes);  // a short write shows as a wrong value in the test
  ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  return as_ours(file);
}

Handle pipe_holding(const std::string& bytes) {
  HANDLE read_end, write_end;
  if (!::CreatePipe(&read_end, &write_end, nullptr, kPipeCapacity)) return platform::kNoHandle;
  write_whole(write_end, bytes);
  ::CloseHandle(write_end);
  return as_ours(read_end);
}

Handle pipe_that_would_wait(const std::string& bytes, Handle* writer) {
  HANDLE read_end, write_end;
  if (!::CreatePipe(&read_end, &write_end, nullptr, kPipeCapacity)) return platform::kNoHandle;
  write_whole(write_end, bytes);
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  ::SetNamedPipeHandleState(read_end, &mode, nullptr, nullptr);
  *writer = as_ours(write_end);
  return as_ours(read_end);
}

int would_wait_code() { return ERROR_NO_DATA; }

int position_before_start_code() { return ERROR_NEGATIVE_SEEK; }

int end_of_pipe_code() { return ERROR_BROKEN_PIPE; }

Handle null_device_for_reading() {
  return as_ours(::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
}

// A character device that is no console, whose reads end the file at once and whose writes
// all succeed.
bool is_null_device(Handle handle) {
  HANDLE h = as_system(handle);
  DWORD mode, count = 1;
  char byte = 'x';
  return ::GetFileType(h) == FILE_TYPE_CHAR && !::GetConsoleMode(h, &mode) &&
         ::ReadFile(h, &byte, 1, &count, nullptr) && count == 0 &&
         ::WriteFile(h, &byte, 1, &count, nullptr) && count == 1;
}

void close_handle(Handle handle) { ::CloseHandle(as_system(handle)); }

bool is_open(Handle handle) {
  DWORD flags;
  return ::GetHandleInformation(as_system(handle), &flags) != 0;
}

std::int64_t position_of(Handle handle) {
  LARGE_INTEGER position;
  LARGE_INTEGER none{};
  if (!::SetFilePointerEx(as_system(handle), none, &position, FILE_CURRENT)) return -1;
  return position.QuadPart;
}

bool set_position(Handle handle, std::int64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = position;
  return ::SetFilePointerEx(as_system(handle), to, nullptr, FILE_BEGIN) != 0;
}

constexpr DWORD kStandardIds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

// The run-time notes the standard handles when start-up asks: noting them again makes the
// swapped one its standard stream.
AsStandardStream::AsStandardStream(platform::StandardStream stream, Handle handle)
    : stream_(stream),
      standard_(handle),
      saved_(as_ours(::GetStdHandle(kStandardIds[static_cast<int>(stream)]))) {
  ::SetStdHandle(kStandardIds[static_cast<int>(stream_)], as_system(handle));
  platform::reserve_standard_descriptors();
}

AsStandardStream::~AsStandardStream() {
  ::SetStdHandle(kStandardIds[static_cast<int>(stream_)], as_system(saved_));
  platform::reserve_standard_descriptors();
}

Pipe::Pipe() : path_(fresh_pipe_name()) {
  // Both ways, so that the run-time's open for reading and writing connects.
  read_ = as_ours(::CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_DUPLEX,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0,
                                     kPipeCapacity, 0, nullptr));
}

Pipe::~Pipe() {
  close_read_end();
  if (write_ != platform::kNoHandle) ::CloseHandle(as_system(write_));
}

Handle Pipe::write_end() const {
  if (write_ == platform::kNoHandle)
    write_ =
        as_ours(::CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  return write_;
}

void Pipe::close_read_end() {
  if (read_ != platform::kNoHandle) ::CloseHandle(as_system(read_));
  read_ = platform::kNoHandle;
}

std::string Pipe::drain() {
  std::string got;
  char buf[4096];
  DWORD available = 0;
  // Before a writer connects, or after it has gone with nothing left, the peek fails.
  while (::PeekNamedPipe(as_system(read_), nullptr, 0, nullptr, &available, nullptr) &&
         available > 0) {
    DWORD n = 0;
    if (!::ReadFile(as_system(read_), buf, sizeof buf < available ? sizeof buf : available, &n,
                    nullptr) ||
        n == 0)
      break;
    got.append(buf, n);
  }
  return got;
}

std::string Pipe::path() const { return path_; }

HeldPipe::HeldPipe(std::size_t capacity) {
  HANDLE read_end, write_end;
  if (!::CreatePipe(&read_end, &write_end, nullptr, static_cast<DWORD>(capacity))) return;
  reader_ = as_ours(read_end);
  writer_ = as_ours(write_end);
}

HeldPipe::~HeldPipe() {
  close_writer();
  if (reader_ != platform::kNoHandle) ::CloseHandle(as_system(reader_));
}

void HeldPipe::close_writer() {
  if (writer_ != platform::kNoHandle) ::CloseHandle(as_system(writer_));
  writer_ = platform::kNoHandle;
}

std::size_t HeldPipe::held() const {
  DWORD available = 0;
  return ::PeekNamedPipe(as_system(reader_), nullptr, 0, nullptr, &available, nullptr) ? available
                                                                                       : 0;
}

std::string HeldPipe::take_held() {
  std::string got(held(), '\0');
  DWORD n = 0;
  if (!got.empty() &&
      !::ReadFile(as_system(reader_), got.data(), static_cast<DWORD>(got.size()), &n, nullptr))
    n = 0;
  got.resize(n);
  return got;
}

std::string HeldPipe::read_some() {
  char buf[4096];
  DWORD n = 0;
  if (!::ReadFile(as_system(reader_), buf, sizeof buf, &n, nullptr)) n = 0;
  return std::string(buf, n);
}

int timed_out_code() { return ERROR_TIMEOUT; }

RefusingDevice::RefusingDevice() : pipe_(std::make_unique<Pipe>()) {}

RefusingDevice::~RefusingDevice() = default;

std::string RefusingDevice::name() const { return pipe_->path(); }

Handle RefusingDevice::write_end() const { return pipe_->write_end(); }

void RefusingDevice::refuse() { pipe_->close_read_end(); }

int RefusingDevice::code() const { return ERROR_NO_DATA; }

MessageChannel::MessageChannel() {
  const std::string name = fresh_pipe_name();
  read_ = as_ours(::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                     PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0,
                                     kPipeCapacity, 0, nullptr));
  write_ =
      as_ours(::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

MessageChannel::~MessageChannel() {
  ::CloseHandle(as_system(read_));
  ::CloseHandle(as_system(write_));
}

std::vector<std::string> MessageChannel::writes() {
  std::vector<std::string> got;
  static char buf[16384];
  DWORD available = 0;
  while (::PeekNamedPipe(as_system(read_), nullptr, 0, nullptr, &available, nullptr) &&
         available > 0) {
    DWORD n = 0;
    if (!::ReadFile(as_system(read_), buf, sizeof buf, &n, nullptr)) break;
    got.emplace_back(buf, n);
  }
  return got;
}

std::string path_in(const std::string& directory, const std::string& name) {
  std::string path = directory + "\\" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

Handle open_existing(const std::string& path) {
  return as_ours(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
}

const char* unreadable_page() {
  return static_cast<const char*>(
      ::VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS));
}

bool is_mapped(const void* address) {
  MEMORY_BASIC_INFORMATION region{};
  return ::VirtualQuery(address, &region, sizeof region) != 0 && region.State != MEM_FREE;
}

// The C library's copy of the environment and the system's both: an empty value is one that
// only the system's can hold (the C library takes it for a removal).
void set_environment(const std::string& name, const std::string& value) {
  _putenv_s(name.c_str(), value.c_str());
  ::SetEnvironmentVariableA(name.c_str(), value.c_str());
}

void unset_environment(const std::string& name) {
  _putenv_s(name.c_str(), "");
  ::SetEnvironmentVariableA(name.c_str(), nullptr);
}

std::string system_line(int code, const char*) {
  char text[1024];
  std::string line(text, platform::copy_system_message_text(code, text, sizeof text));
  if (line.ends_with("\r\n")) line.insert(line.size() - 1, "\r");
  return "forrtl: " + line;
}

std::string as_regex(const std::string& text) {
  std::string quoted;
  for (char c : text) {
    if (std::ispunct(static_cast<unsigned char>(c))) quoted += '\\';
    quoted += c;
  }
  return quoted;
}

std::string as_seen_by_death_test(const std::string& text) {
  std::string seen;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) seen += text[i];
  return seen;
}

int exit_status_seen(std::uint32_t status) { return static_cast<int>(status); }

void hold_stream_locked(std::FILE* stream) { _lock_file(stream); }

int severe_exit_status(int condition_number) {
  return static_cast<int>(0xC0000000u | static_cast<unsigned>(condition_number));
}

}  // namespace jd::test
