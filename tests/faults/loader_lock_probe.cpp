// A library that the stack walk's test loads: the loader holds its lock while this library's
// constructor runs, and the constructor keeps it held until the test lets it go
// (tests/platform/posix/process/stack_walk_lock_test.cpp). The two descriptors come in the
// environment: one to say that the lock is held, one to wait on.
#include <unistd.h>

#include <cstdlib>

namespace {

[[gnu::constructor]] void hold_the_loaders_lock() {
  const char* held = std::getenv("LOADER_LOCK_HELD_FD");
  const char* release = std::getenv("LOADER_LOCK_RELEASE_FD");
  if (held == nullptr || release == nullptr) return;
  char byte = 'h';
  if (::write(std::atoi(held), &byte, 1) != 1) return;
  while (::read(std::atoi(release), &byte, 1) < 0) {
  }
}

}  // namespace
