#include "platform/files/handle.h"

#include <windows.h>

#include <atomic>

namespace jd::platform {
namespace {

constexpr int kStandardStreams = 3;

// The standard handles as the process was given them, noted by start-up (once; a test that
// puts a handle in a stream's place notes them again): a later SetStdHandle of the program's
// own (the error stream sent to a file) does not make that file a standard stream.
std::atomic<Handle> g_standard[kStandardStreams] = {kNoHandle, kNoHandle, kNoHandle};
std::atomic<bool> g_noted{false};

constexpr DWORD kStandardIds[kStandardStreams] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                                                  STD_ERROR_HANDLE};

// A question asked before start-up noted them (in a test of a room above) notes them first:
// GetStdHandle only reads what the process was given, so this is safe on the report path.
void note_when_not_yet() {
  if (!g_noted.load(std::memory_order_acquire)) reserve_standard_descriptors();
}

}  // namespace

void reserve_standard_descriptors() {
  for (int stream = 0; stream < kStandardStreams; ++stream) {
    HANDLE given = ::GetStdHandle(kStandardIds[stream]);
    // A process started without the stream has a null handle in its place.
    const bool none = given == nullptr || given == INVALID_HANDLE_VALUE;
    g_standard[stream].store(none ? kNoHandle : reinterpret_cast<Handle>(given));
  }
  g_noted.store(true);
}

Handle standard_handle(StandardStream stream) {
  note_when_not_yet();
  return g_standard[static_cast<int>(stream)].load(std::memory_order_relaxed);
}

bool is_standard_handle(Handle handle) {
  if (handle == kNoHandle) return false;
  note_when_not_yet();
  for (const std::atomic<Handle>& noted : g_standard)
    if (noted.load(std::memory_order_relaxed) == handle) return true;
  return false;
}

}  // namespace jd::platform
