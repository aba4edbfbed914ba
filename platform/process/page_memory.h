// Memory taken from the system page by page, without the heap: the report path uses it, since
// a report may be written in a signal handler that interrupted the heap while it held its lock.
#pragma once

#include <cstddef>

namespace jd::platform {

// `size` bytes of zero-filled memory; nullptr when the system has none to give.
char* obtain_pages(std::size_t size);

// Gives back memory that obtain_pages gave, with the size it was asked for.
void release_pages(char* memory, std::size_t size);

}  // namespace jd::platform
