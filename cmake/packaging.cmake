# The Debian package: `make package`, or the target `deb` of a build directory, gives
# jdconvert_<version>_<architecture>.deb there, made by scripts/build-deb from what
# `make install` installs (see that script for what it adds and how it stays reproducible).
set(JDCONVERT_MAINTAINER "jdconvert developers <jdconvert@jdconvert.invalid>"
    CACHE STRING "Maintainer named in the Debian package: a name and a mail address")

add_custom_target(deb
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-deb ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}
          ${PROJECT_VERSION} ${JDCONVERT_MAINTAINER}
  COMMENT "Building the Debian package"
  VERBATIM)
add_dependencies(deb jdconvert)
