# What the two Windows toolchain files share (cmake/mingw-w64-x86_64.cmake and
# cmake/mingw-w64-i686.cmake), once they have named JDCONVERT_TARGET_TRIPLET: Debian's
# mingw-w64 compilers of the posix threads flavour, whose C++ run-time has std::thread and
# std::mutex, the target's own libraries and headers, and wine to run the tests (make windows
# installs it; the program alone does not need it).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${JDCONVERT_TARGET_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${JDCONVERT_TARGET_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${JDCONVERT_TARGET_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${JDCONVERT_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(JDCONVERT_WINE wine)
if(JDCONVERT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${JDCONVERT_WINE})
endif()
