/*
 * Sets the soft core-size limit to zero and keeps the hard limit as it was.
 */
#include "platform/process/core_limit.h"

#include <sys/resource.h>

namespace jd::platform {

bool forbid_core_files() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_CORE, &limit) != 0) return false;
  limit.rlim_cur = 0;
  return ::setrlimit(RLIMIT_CORE, &limit) == 0;
}

}  // namespace jd::platform
