# Cross-building jdconvert.exe for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The tests then run under wine: ctest starts each test program through it.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(JDCONVERT_TARGET_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
