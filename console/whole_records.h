// Where the bytes of an output unit may be cut: only after the LF that ends a record, so that
// a file or device receives whole records, and what it does not take is lost at a record
// boundary.
#pragma once

#include <cstddef>

#include "console/unit_block.h"

namespace jd {

// The length of the longest start of the records `bytes` (`size` bytes) that is at most
// `most` bytes long and ends with a record: 0 when the first record alone is longer.
std::size_t whole_records_within(const char* bytes, std::size_t size, std::size_t most);

// How many of these bytes the unit's file can take before the process's file-size limit:
// every one of them, or the whole records that fit below it.
std::size_t records_below_file_size_limit(const UnitBlock& unit, const char* bytes,
                                          std::size_t size);

}  // namespace jd
