// Files, pipes, the standard streams, the environment, and the system's texts and exit statuses,
// for the tests that run the run-time in their own process: one interface, with a POSIX form
// (test_handles_posix.cpp) and a Windows form (windows/test_handles.cpp), so that the same test
// runs on either system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/handle.h"

namespace jd::test {

using platform::Handle;

// A handle of a temporary file holding `bytes`, positioned at its start, open for reading and
// writing; the file is gone once the handle is closed.
Handle file_holding(const std::string& bytes);

// The read end of a pipe that holds `bytes` (at most the pipe's capacity) and whose writer has
// gone.
Handle pipe_holding(const std::string& bytes);

// The read end of a pipe that holds `bytes` and whose writer stays open (in *writer, which the
// caller closes): a read beyond `bytes` fails at once, with would_wait_code(), instead of
// waiting.
Handle pipe_that_would_wait(const std::string& bytes, Handle* writer);
// The code of a read that would have to wait: EAGAIN; ERROR_NO_DATA on Windows.
int would_wait_code();

// The null device, open for reading.
Handle null_device_for_reading();

// True when the handle is the system's null device (one open for reading and writing on
// Windows, which is known by how it behaves).
bool is_null_device(Handle handle);

void close_handle(Handle handle);
bool is_open(Handle handle);
// The file position of a handle, -1 when it has none.
std::int64_t position_of(Handle handle);
bool set_position(Handle handle, std::int64_t position);

// The code of a move of a file's position to before its start: EINVAL; ERROR_NEGATIVE_SEEK on
// Windows.
int position_before_start_code();

// What a read of a pipe whose writer has gone gives once its bytes are read: 0 on POSIX, a read
// of nothing; on Windows the read fails with ERROR_BROKEN_PIPE.
int end_of_pipe_code();

// Puts a handle in the place of a standard stream for the life of the object: the run-time
// then finds it as that stream. The handle stays the caller's.
class AsStandardStream {
 public:
  AsStandardStream(platform::StandardStream stream, Handle handle);
  ~AsStandardStream();
  AsStandardStream(const AsStandardStream&) = delete;
  AsStandardStream& operator=(const AsStandardStream&) = delete;

  // The stream's handle meanwhile (0, 1 or 2 on POSIX, where the descriptor is moved there).
  Handle handle() const { return standard_; }

 private:
  platform::StandardStream stream_;
  Handle standard_ = platform::kNoHandle;
  Handle saved_ = platform::kNoHandle;
};

class AsStandardInput : public AsStandardStream {
 public:
  explicit AsStandardInput(Handle handle)
      : AsStandardStream(platform::StandardStream::Input, handle) {}
};

// A pipe whose read end the test drains without waiting. path() is a name that opens its write
// end anew, as FOR_PRINT can name it; write_end() is a handle of the test's own on it. On
// Windows the pipe is a named one that takes one writer: a test uses one or the other.
class Pipe {
 public:
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  Handle write_end() const;
  void close_read_end();
  // Everything written so far.
  std::string drain();
  std::string path() const;

 private:
  Handle read_ = platform::kNoHandle;
  mutable Handle write_ = platform::kNoHandle;
  std::string path_;
};

// A pipe of `capacity` bytes (one whole write at least: a page on POSIX) whose two ends are the
// test's, both waiting: a writer waits for room while the reader does not read.
class HeldPipe {
 public:
  explicit HeldPipe(std::size_t capacity);
  ~HeldPipe();
  HeldPipe(const HeldPipe&) = delete;
  HeldPipe& operator=(const HeldPipe&) = delete;

  Handle writer() const { return writer_; }
  void close_writer();
  // How many bytes the pipe holds now.
  std::size_t held() const;
  // What the pipe holds now, taken without waiting.
  std::string take_held();
  // One read, waiting for bytes: empty once the writer has gone and every byte is read.
  std::string read_some();

 private:
  Handle reader_ = platform::kNoHandle;
  Handle writer_ = platform::kNoHandle;
};

// The code of a bounded write that gave up: ETIMEDOUT; ERROR_TIMEOUT on Windows.
int timed_out_code();

// A device that refuses every write once refuse() has been called, by a name that FOR_PRINT
// can give, and the code it refuses with: /dev/full on POSIX (ENOSPC), which refuses from the
// start; on Windows, which has no such device, a named pipe whose reader goes at refuse()
// (ERROR_NO_DATA).
class RefusingDevice {
 public:
  RefusingDevice();
  ~RefusingDevice();
  RefusingDevice(const RefusingDevice&) = delete;
  RefusingDevice& operator=(const RefusingDevice&) = delete;

  std::string name() const;
  // A handle of the test's own that writes to it.
  Handle write_end() const;
  void refuse();
  int code() const;

 private:
  std::unique_ptr<Pipe> pipe_;  // Windows's
  mutable Handle opened_ = platform::kNoHandle;
};

// A channel that keeps each write a message of its own: each read gives back one write (a
// sequenced-packet socket; a message-mode pipe on Windows).
class MessageChannel {
 public:
  MessageChannel();
  ~MessageChannel();
  MessageChannel(const MessageChannel&) = delete;
  MessageChannel& operator=(const MessageChannel&) = delete;

  Handle write_end() const { return write_; }
  std::vector<std::string> writes();

 private:
  Handle read_ = platform::kNoHandle;
  Handle write_ = platform::kNoHandle;
};

// The path of `name` (which may hold '/') in `directory`, with the system's separators: as a
// full path that the run-time makes of it names it.
std::string path_in(const std::string& directory, const std::string& name);

// A handle of an existing file, open for reading and writing at its start.
Handle open_existing(const std::string& path);

// A page of memory that cannot be read: a read of it faults.
const char* unreadable_page();

// True when the page that holds `address` is mapped in the process (reserved or committed, on
// Windows).
bool is_mapped(const void* address);

// Sets a variable of the process's environment, as the run-time reads it (an empty value, on
// Windows, only in the system's copy: the C library's takes it for a removal).
void set_environment(const std::string& name, const std::string& value);
void unset_environment(const std::string& name);

// A regular expression of GoogleTest's that matches `text` as it is: on Windows its own
// syntax, in which a path's backslashes are escapes, so every punctuation character is escaped;
// on POSIX the text itself, as the tests always wrote it.
std::string as_regex(const std::string& text);

// The line that a report writes before itself for a unit's system error `code`: "forrtl: ",
// the system's text for the code, CR CR LF. On POSIX the text is `posix_text` (strerror's,
// which the tests spell out); on Windows the system's own (FormatMessageA's, as Windows or
// wine words it).
std::string system_line(int code, const char* posix_text);

// What a death test (EXPECT_EXIT) sees of `text` that its process wrote to the standard
// error: on Windows GoogleTest reads that stream as text, where CR LF becomes LF.
std::string as_seen_by_death_test(const std::string& text);

// The exit status that a parent sees of a process ended with `status`: its low 8 bits on POSIX,
// the whole 32-bit status on Windows (as GoogleTest's death tests read it, in an int).
int exit_status_seen(std::uint32_t status);

// Locks a C stream for the calling thread and keeps it locked, as a write blocked for good
// inside it would.
void hold_stream_locked(std::FILE* stream);

// The exit status of a process that a severe condition with this number ended: the number on
// POSIX, whose statuses are 8 bits wide; the condition's whole 32-bit value on Windows.
int severe_exit_status(int condition_number);

}  // namespace jd::test
