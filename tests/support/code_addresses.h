// What the system's own tables say of the program's code, for the tests of the traceback's
// walk: where a routine begins, and the program's file. A POSIX form (code_addresses_posix.cpp)
// and a Windows form (windows/code_addresses.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace jd::test {

// The start of the routine that holds `address`; 0 when the system cannot tell.
std::uintptr_t routine_start(std::uintptr_t address);

// The routine of a frame whose address is a return address: the call lies just before it.
inline std::uintptr_t routine_of_return(std::uintptr_t address) {
  return routine_start(address - 1);
}

inline std::uintptr_t routine_of(const void* code) {
  return routine_start(reinterpret_cast<std::uintptr_t>(code));
}

// The program's own file, by its full path.
std::string program_path();

}  // namespace jd::test
