#include "platform/files/file_io.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace jd::platform {
namespace {

// The most that one ReadFile or WriteFile is asked to move: its count is a DWORD.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

HANDLE system_handle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

DWORD transfer_size(std::size_t left, std::size_t most) {
  return static_cast<DWORD>(std::min(left, most));
}

// The bytes that write_lines_within hands to a thread of its own, which writes them in
// pieces of whole lines (each taken as whole once written, as write_all takes its calls) while the
// caller watches them go. Only the writing thread writes `done`, `ok` and `error`; the caller reads
// `ok` and `error` once that thread has ended.
struct WatchedWrite {
  HANDLE handle = INVALID_HANDLE_VALUE;
  const char* bytes = nullptr;
  std::size_t size = 0;
  std::atomic<std::size_t> done{0};
  std::atomic<bool> given_up{false};
  bool ok = false;
  DWORD error = 0;
};

DWORD WINAPI write_watched(void* argument) {
  WatchedWrite& write = *static_cast<WatchedWrite*>(argument);
  std::size_t done = 0;
  while (done < write.size && !write.given_up.load()) {
    const DWORD piece =
        static_cast<DWORD>(first_piece_length(write.bytes + done, write.size - done));
    DWORD wrote = 0;
    if (!::WriteFile(write.handle, write.bytes + done, piece, &wrote, nullptr)) {
      write.error = ::GetLastError();
      return 0;
    }
    done += piece;
    write.done.store(done);
  }
  write.ok = done == write.size;
  return 0;
}

// How the caller watches: it looks at the bytes gone every step, and once it has given up
// it cancels the thread's write every step. A write that the system does not let go of
// (the cancel came before the call began, or the handle's driver cannot cancel) is ended
// with its thread after kMostCancelSteps, since that thread must not outlive the caller's
// bytes.
constexpr DWORD kWatchStepMs = 10;
constexpr int kMostCancelSteps = 20;
constexpr DWORD kTerminationWaitMs = 1000;

}  // namespace

IoResult read_from(Handle handle, void* buffer, std::size_t size) {
  DWORD got = 0;
  // A console read that a control-C ends succeeds with 0 bytes and leaves a code: it is kept.
  ::SetLastError(0);
  const BOOL ok = ::ReadFile(system_handle(handle), buffer, transfer_size(size, kLargestTransfer),
                             &got, nullptr);
  return {ok != 0, got, static_cast<int>(::GetLastError())};
}

// A write that the system reports as done is taken as whole, whatever count it gives back;
// the bytes go in more than one call only when they are more than a call's count can say.
IoResult write_all(Handle handle, const void* bytes, std::size_t size) {
  const char* p = static_cast<const char*>(bytes);
  std::size_t done = 0;
  while (done < size) {
    const DWORD piece = transfer_size(size - done, kLargestTransfer);
    DWORD wrote = 0;
    if (!::WriteFile(system_handle(handle), p + done, piece, &wrote, nullptr))
      return {false, done, static_cast<int>(::GetLastError())};
    done += piece;
  }
  return {true, done, 0};
}

bool takes_writes_in_part(Handle handle) {
  return ::GetFileType(system_handle(handle)) != FILE_TYPE_DISK;
}

IoResult write_lines_within(Handle handle, const void* bytes, std::size_t size, int patience_ms) {
  if (!takes_writes_in_part(handle)) return write_all(handle, bytes, size);
  if (size == 0) return {true, 0, 0};
  WatchedWrite write;
  write.handle = system_handle(handle);
  write.bytes = static_cast<const char*>(bytes);
  write.size = size;
  HANDLE writer = ::CreateThread(nullptr, 64 * 1024, write_watched, &write,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (writer == nullptr) return {false, 0, static_cast<int>(::GetLastError())};

  using Clock = std::chrono::steady_clock;
  const auto patience = std::chrono::milliseconds(std::max(patience_ms, 0));
  std::size_t seen = 0;
  auto last_progress = Clock::now();
  while (::WaitForSingleObject(writer, kWatchStepMs) == WAIT_TIMEOUT) {
    if (const std::size_t now = write.done.load(); now != seen) {
      seen = now;
      last_progress = Clock::now();
    } else if (Clock::now() - last_progress >= patience) {
      write.given_up.store(true);
      break;
    }
  }
  bool ended = !write.given_up.load();
  for (int step = 0; !ended && step < kMostCancelSteps; ++step) {
    ::CancelSynchronousIo(writer);
    ended = ::WaitForSingleObject(writer, kWatchStepMs) != WAIT_TIMEOUT;
  }
  if (!ended) {
    ::TerminateThread(writer, 0);
    ::WaitForSingleObject(writer, kTerminationWaitMs);
  }
  ::CloseHandle(writer);
  // The write may have finished as the patience ran out.
  if (ended && write.ok) return {true, size, 0};
  if (write.given_up.load()) return {false, write.done.load(), ERROR_TIMEOUT, true};
  return {false, write.done.load(), static_cast<int>(write.error)};
}

}  // namespace jd::platform
