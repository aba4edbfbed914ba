# Cross-building jdconvert.exe for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686,
# the posix threads flavour, whose C++ run-time has std::thread and std::mutex):
#
#   cmake -S . -B build-windows32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
#
# Its arithmetic is the x87 unit's, as the compiler's default for i686 has it: no -msse2 and
# no -mfpmath=sse, so that each operation is rounded as the control word that start-up sets
# (53-bit precision) says. The tests then run under wine, which runs a 32-bit program in a
# prefix of its own (wine32).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(JDCONVERT_TARGET_TRIPLET i686-w64-mingw32)

set(CMAKE_C_COMPILER ${JDCONVERT_TARGET_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${JDCONVERT_TARGET_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${JDCONVERT_TARGET_TRIPLET}-windres)

# The system's walker of a 32-bit stack, and RtlCaptureContext, which starts the traceback's walk,
# follow the chain of frame pointers (EBP): every routine keeps its frame pointer.
set(CMAKE_C_FLAGS_INIT -fno-omit-frame-pointer)
set(CMAKE_CXX_FLAGS_INIT -fno-omit-frame-pointer)

set(CMAKE_FIND_ROOT_PATH /usr/${JDCONVERT_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests need wine with its 32-bit part (make windows32 installs it); the program alone
# does not.
find_program(JDCONVERT_WINE wine)
if(JDCONVERT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${JDCONVERT_WINE})
endif()
