// The process's limit on the size of the files it writes, met before a write instead of in it.
#pragma once

#include <cstddef>

#include "platform/files/file_io.h"
#include "platform/files/handle.h"

namespace jd::platform {

// How many bytes a write at the handle's position can still put in a regular file before the
// process's file-size limit (RLIMIT_FSIZE), which the system would otherwise meet by taking
// part of the write and refusing the rest; SIZE_MAX where no such limit binds (no limit, not
// a regular file, Windows). A process without a limit when first asked is taken to keep none.
std::size_t room_below_file_size_limit(Handle handle);

// The failure of a write that stopped at the file-size limit after `done` bytes: the
// system's code for a file grown too large (EFBIG, "File too large").
IoResult refused_at_file_size_limit(std::size_t done);

}  // namespace jd::platform
