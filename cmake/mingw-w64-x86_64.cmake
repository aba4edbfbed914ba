# Cross-building jdconvert.exe for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64,
# the posix threads flavour, whose C++ run-time has std::thread and std::mutex):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The tests then run under wine: ctest starts each test program through it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(JDCONVERT_TARGET_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${JDCONVERT_TARGET_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${JDCONVERT_TARGET_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${JDCONVERT_TARGET_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${JDCONVERT_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests need wine (make windows installs it); the program alone does not.
find_program(JDCONVERT_WINE wine)
if(JDCONVERT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${JDCONVERT_WINE})
endif()
