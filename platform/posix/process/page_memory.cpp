/*
 * Maps private, zero-filled pages, turning MAP_FAILED into null; releasing needs the size they
 * were obtained with.
 */
#include "platform/process/page_memory.h"

#include <sys/mman.h>

namespace jd::platform {

char* obtain_pages(std::size_t size) {
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : static_cast<char*>(memory);
}

void release_pages(char* memory, std::size_t size) { ::munmap(memory, size); }

}  // namespace jd::platform
