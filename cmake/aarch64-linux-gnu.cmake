# Cross-building for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu) and
# the arm64 libraries installed through multiarch (libgtest-dev:arm64, libedit-dev:arm64, ...):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# The tests then run under qemu-user: ctest starts each test program through the emulator, and
# the programs a test starts (jdconvert, the fault program) run under it through binfmt_misc.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(JDCONVERT_TARGET_TRIPLET aarch64-linux-gnu)
set(JDCONVERT_CROSS_DEB_ARCHITECTURE arm64)

set(CMAKE_C_COMPILER ${JDCONVERT_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${JDCONVERT_TARGET_TRIPLET}-g++)

# The target's libraries and package configurations live in the multiarch directories of the
# build machine's own root; programs (pkg-config, qemu) are the build machine's.
set(CMAKE_LIBRARY_ARCHITECTURE ${JDCONVERT_TARGET_TRIPLET})
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${JDCONVERT_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig)

# The tests need qemu (make arm64 installs it); the program alone (make build ARCH=arm64) does not.
find_program(JDCONVERT_QEMU qemu-aarch64)
if(JDCONVERT_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${JDCONVERT_QEMU})
endif()
