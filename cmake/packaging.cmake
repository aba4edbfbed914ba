# The Debian package: `make package`, or the target `deb` of a build directory, gives
# jdconvert_<version>_<architecture>.deb there, made by scripts/build-deb from what
# `make install` installs (see that script for what it adds and how it stays reproducible).
set(JDCONVERT_MAINTAINER "jdconvert developers <jdconvert@jdconvert.invalid>"
    CACHE STRING "Maintainer named in the Debian package: a name and a mail address")

# The package's architecture, as Debian names it: this machine's, or the one a cross build's
# toolchain file names. scripts/build-deb reads it from the build directory's cache.
if(CMAKE_CROSSCOMPILING)
  set(architecture ${JDCONVERT_CROSS_DEB_ARCHITECTURE})
else()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(JDCONVERT_DEB_ARCHITECTURE "${architecture}" CACHE INTERNAL "Debian architecture of the package")

add_custom_target(deb
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-deb ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}
          ${PROJECT_VERSION} ${JDCONVERT_MAINTAINER}
  COMMENT "Building the Debian package"
  VERBATIM)
add_dependencies(deb jdconvert)
