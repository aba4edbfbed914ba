#include "platform/process/page_memory.h"

#include <windows.h>

namespace jd::platform {

char* obtain_pages(std::size_t size) {
  if (size == 0) return nullptr;
  return static_cast<char*>(
      ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
}

// The whole reservation goes back at once: the system knows its size.
void release_pages(char* memory, std::size_t /*size*/) {
  if (memory != nullptr) ::VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace jd::platform
