// RunningProgram of support/run_program.h on Windows: jdconvert.exe started with CreateProcessA,
// its standard handles pipes or files of the test's own, an environment block that holds only
// what the test chose, a time limit, and the whole 32-bit exit status.
#include "support/run_program.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>

namespace jdtest {
namespace {

// A handle closed when it goes.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = nullptr; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = other.h_;
      other.h_ = nullptr;
    }
    return *this;
  }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void reset() {
    if (h_ != nullptr) CloseHandle(h_);
    h_ = nullptr;
  }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  HANDLE h_ = nullptr;
};

std::string last_error_text(const char* what) {
  return std::string(what) + " failed: " + std::to_string(GetLastError());
}

void inheritable(const Handle& h) { SetHandleInformation(h.get(), HANDLE_FLAG_INHERIT, 1); }

// A pipe whose two ends are not inherited until one of them is made so.
bool make_pipe(Handle& read_end, Handle& write_end) {
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, nullptr, 0)) return false;
  read_end = Handle(r);
  write_end = Handle(w);
  return true;
}

Handle open_file(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return Handle(CreateFileA(path.c_str(), access,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A thread of the run: it feeds the input pipe, then closes it once told to (the end of the
// answers), or drains an output pipe.
struct Transfer {
  HANDLE pipe = nullptr;
  std::string bytes;  // to write, or what was read
  bool writes = false;
  HANDLE close_when = nullptr;  // for the input: set when the pipe may be closed
  std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
  std::shared_ptr<std::atomic<bool>> all_written = std::make_shared<std::atomic<bool>>(false);

  std::string received() const {
    std::lock_guard<std::mutex> hold(*lock);
    return bytes;
  }

  bool written() const { return all_written->load(); }

  static DWORD WINAPI work(void* self) {
    auto* t = static_cast<Transfer*>(self);
    if (t->writes) {
      std::size_t at = 0;
      while (at < t->bytes.size()) {
        DWORD n = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(t->bytes.size() - at, 65536));
        if (!WriteFile(t->pipe, t->bytes.data() + at, chunk, &n, nullptr)) break;
        at += n;
      }
      t->all_written->store(at == t->bytes.size());
      WaitForSingleObject(t->close_when, INFINITE);
      CloseHandle(t->pipe);
      t->pipe = nullptr;
      return 0;
    }
    std::vector<char> buffer(65536);
    for (;;) {
      DWORD n = 0;
      if (!ReadFile(t->pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr) ||
          n == 0)
        break;
      std::lock_guard<std::mutex> hold(*t->lock);
      t->bytes.append(buffer.data(), n);
    }
    return 0;
  }
};

// Waits for a transfer thread a bounded time: a process the program started could still hold
// the other end of its pipe. A thread still blocked then has its read or write cancelled.
void finish_transfer(HANDLE thread) {
  if (WaitForSingleObject(thread, 5000) == WAIT_TIMEOUT) {
    CancelSynchronousIo(thread);
    WaitForSingleObject(thread, INFINITE);
  }
  CloseHandle(thread);
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string environment_variable(const char* name) {
  std::string value(32767, '\0');
  DWORD n = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
  value.resize(n < value.size() ? n : 0);
  return value;
}

// The block CreateProcessA takes: NAME=value strings, sorted by name without regard to case,
// each ended by a NUL, the whole by another.
std::string environment_block(const std::map<std::string, std::string>& chosen) {
  std::map<std::string, std::pair<std::string, std::string>> by_name;
  for (const char* name : {"SystemRoot", "SystemDrive", "windir", "PATH", "TEMP", "TMP"}) {
    std::string value = environment_variable(name);
    if (!value.empty()) by_name[upper(name)] = {name, value};
  }
  for (const auto& [name, value] : chosen) by_name[upper(name)] = {name, value};
  std::string block;
  for (const auto& [key, entry] : by_name) {
    block += entry.first + "=" + entry.second;
    block.push_back('\0');
  }
  block.push_back('\0');
  return block;
}

// An argument as the program's start-up splits the command line back into it.
std::string quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string q = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    q.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    q.push_back(c);
  }
  q.append(2 * backslashes, '\\');
  return q + "\"";
}

// A path of the build machine as Windows names it (under wine, that root is the drive Z:).
std::string windows_path(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

bool supported(Input input) { return input == Input::Pipe || input == Input::File; }
bool supported(Output output) { return output == Output::Pipe || output == Output::File; }

DWORD time_left(ULONGLONG deadline) {
  const ULONGLONG now = GetTickCount64();
  return deadline > now ? static_cast<DWORD>(deadline - now) : 0;
}

}  // namespace

struct RunningProgram::State {
  RunOptions options;
  std::string files = make_temporary_directory();
  Handle process, thread;
  std::uint32_t process_id = 0;
  Transfer in, out, err;
  Handle close_input = Handle(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  std::vector<HANDLE> threads;
  Handle input_seen;  // the parent's own copy of an input pipe's reading end
  ULONGLONG deadline = 0;
  bool finished = false;

  std::string file(const char* name) const { return files + "\\" + name; }
};

RunningProgram::RunningProgram(const RunOptions& options) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.options = options;
  if (!supported(options.input_kind) || !supported(options.output_kind) ||
      !supported(options.error_kind)) {
    ADD_FAILURE() << "this input or output is not one of Windows's: a pipe or a file";
    return;
  }
  Handle child_in, child_out, child_err, feed, drain_out, drain_err;
  if (options.input_kind == Input::Pipe) {
    if (!make_pipe(child_in, feed)) ADD_FAILURE() << last_error_text("CreatePipe");
  } else {
    write_file(s.file("answers.txt"), options.input);
    child_in = open_file(s.file("answers.txt"), GENERIC_READ, OPEN_EXISTING);
  }
  auto output = [&](Output kind, const char* name, const std::string& before, Handle& child_end,
                    Handle& drain) {
    if (kind == Output::Pipe) {
      if (!make_pipe(drain, child_end)) ADD_FAILURE() << last_error_text("CreatePipe");
    } else {
      write_file(s.file(name), before);
      child_end = open_file(s.file(name), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    }
  };
  output(options.output_kind, "out.txt", options.output_file_before, child_out, drain_out);
  output(options.error_kind, "err.txt", "", child_err, drain_err);
  if (!child_in || !child_out || !child_err) {
    ADD_FAILURE() << "the standard handles of the run could not be made";
    return;
  }
  if (options.input_kind == Input::Pipe) {
    HANDLE seen = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), child_in.get(), GetCurrentProcess(), &seen, 0, FALSE,
                        DUPLICATE_SAME_ACCESS))
      s.input_seen = Handle(seen);
  }
  inheritable(child_in);
  inheritable(child_out);
  inheritable(child_err);

  const std::string program = windows_path(options.program);
  std::string command_line = quoted(program);
  for (const std::string& a : options.arguments) command_line += " " + quoted(a);
  std::string environment = environment_block(options.environment);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_in.get();
  startup.hStdOutput = child_out.get();
  startup.hStdError = child_err.get();
  PROCESS_INFORMATION process{};
  // Wine now and then refuses a start with ERROR_INTERNAL_ERROR when many programs start at
  // once: that start is made again, a few times at most.
  auto start = [&] {
    return CreateProcessA(
        program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
        options.on_the_console ? 0 : CREATE_NO_WINDOW, environment.data(),
        options.working_directory.empty() ? nullptr : options.working_directory.c_str(), &startup,
        &process);
  };
  bool started = start();
  for (int again = 0; !started && GetLastError() == ERROR_INTERNAL_ERROR && again < 5; ++again) {
    Sleep(200);
    started = start();
  }
  if (!started) {
    ADD_FAILURE() << last_error_text("CreateProcessA") << ": " << command_line;
    return;
  }
  s.process = Handle(process.hProcess);
  s.thread = Handle(process.hThread);
  s.process_id = process.dwProcessId;
  s.deadline = GetTickCount64() + static_cast<ULONGLONG>(options.time_limit_ms);
  // Only the program holds its ends now: the input's end comes when the feed is closed, and
  // the output pipes end when the program does.
  child_in.reset();
  child_out.reset();
  child_err.reset();

  s.in = Transfer{feed.release(), options.input, true, s.close_input.get()};
  s.out = Transfer{drain_out.release(), {}, false, nullptr};
  s.err = Transfer{drain_err.release(), {}, false, nullptr};
  if (!options.input_stays_open) SetEvent(s.close_input.get());
  for (Transfer* t : {&s.in, &s.out, &s.err})
    if (t->pipe != nullptr)
      s.threads.push_back(CreateThread(nullptr, 0, Transfer::work, t, 0, nullptr));
}

RunningProgram::~RunningProgram() {
  if (!state_->finished && state_->process) {
    TerminateProcess(state_->process.get(), 0xDEADu);
    finish();
  }
}

bool RunningProgram::started() const { return static_cast<bool>(state_->process); }

std::uint32_t RunningProgram::process_id() const { return state_->process_id; }

void RunningProgram::close_input() { SetEvent(state_->close_input.get()); }

bool RunningProgram::wait_for_output(std::string_view text) {
  State& s = *state_;
  if (!s.process) return false;
  for (;;) {
    if (s.out.received().find(text) != std::string::npos) return true;
    if (GetTickCount64() >= s.deadline) return false;
    if (WaitForSingleObject(s.process.get(), 10) == WAIT_OBJECT_0)
      return s.out.received().find(text) != std::string::npos;
  }
}

bool RunningProgram::wait_until_input_taken() {
  State& s = *state_;
  if (!s.process || !s.input_seen) return false;
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(s.input_seen.get(), nullptr, 0, nullptr, &waiting, nullptr)) return false;
    // Once the feed has written every byte, an empty pipe means all of it was taken.
    if (waiting == 0 && s.in.written()) return true;
    if (GetTickCount64() >= s.deadline) return false;
    if (WaitForSingleObject(s.process.get(), 10) == WAIT_OBJECT_0) return false;
  }
}

bool RunningProgram::wait_until_ended() {
  State& s = *state_;
  if (!s.process) return false;
  return WaitForSingleObject(s.process.get(), time_left(s.deadline)) == WAIT_OBJECT_0;
}

RunResult RunningProgram::finish() {
  State& s = *state_;
  RunResult result;
  if (s.finished || !s.process) return result;
  s.finished = true;
  SetEvent(s.close_input.get());
  if (WaitForSingleObject(s.process.get(), time_left(s.deadline)) == WAIT_TIMEOUT) {
    TerminateProcess(s.process.get(), 0xDEADu);
    WaitForSingleObject(s.process.get(), INFINITE);
    ADD_FAILURE() << "the program did not end within " << s.options.time_limit_ms << " ms";
  }
  DWORD status = 0;
  GetExitCodeProcess(s.process.get(), &status);
  result.exit_status = exit_status_of(status);
  for (HANDLE t : s.threads) finish_transfer(t);
  s.threads.clear();
  for (Transfer* t : {&s.out, &s.err})
    if (t->pipe != nullptr) CloseHandle(t->pipe);
  result.out =
      s.options.output_kind == Output::Pipe ? s.out.received() : read_file(s.file("out.txt"));
  result.err =
      s.options.error_kind == Output::Pipe ? s.err.received() : read_file(s.file("err.txt"));
  return result;
}

RunResult run_program(const RunOptions& options) { return RunningProgram(options).finish(); }

}  // namespace jdtest
