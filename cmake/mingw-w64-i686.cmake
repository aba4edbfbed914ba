# Cross-building jdconvert.exe for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686):
#
#   cmake -S . -B build-windows32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
#
# Its arithmetic is the x87 unit's, as the compiler's default for i686 has it: no -msse2 and
# no -mfpmath=sse, so that each operation is rounded as the control word that start-up sets
# (53-bit precision) says. The tests then run under wine, which needs its 32-bit part (wine32)
# for a 32-bit program.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(JDCONVERT_TARGET_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# The system's walker of a 32-bit stack, and RtlCaptureContext, which starts the traceback's walk,
# follow the chain of frame pointers (EBP): every routine keeps its frame pointer.
set(CMAKE_C_FLAGS_INIT -fno-omit-frame-pointer)
set(CMAKE_CXX_FLAGS_INIT -fno-omit-frame-pointer)
