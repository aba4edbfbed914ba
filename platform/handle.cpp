/*
 * Tests a standard stream by asking for its descriptor flags, a query that fails on a closed
 * descriptor.
 */
#include "platform/handle.h"

#include <fcntl.h>

namespace jd::platform {

Handle standard_handle(StandardStream stream) {
  Handle fd = static_cast<Handle>(stream);
  return fcntl(fd, F_GETFD) == -1 ? kNoHandle : fd;
}

}  // namespace jd::platform
