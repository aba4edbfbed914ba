# The Debian architecture the program is built for, as Debian names it: this machine's, the one
# a cross build's toolchain file names, or the one dpkg-buildpackage builds for. The tests of
# the package (tests/package) read it.
if(DEFINED ENV{DEB_HOST_ARCH})
  set(architecture $ENV{DEB_HOST_ARCH})
elseif(CMAKE_CROSSCOMPILING)
  set(architecture ${JDCONVERT_CROSS_DEB_ARCHITECTURE})
else()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(JDCONVERT_DEB_ARCHITECTURE "${architecture}" CACHE INTERNAL "Debian architecture of the program")
