# The Debian package: `make package`, or `cpack` in the build directory, gives
# jdconvert_<version>_<architecture>.deb with the program and its manual page.
# Depends is computed by dpkg-shlibdeps from the shared libraries the program links, and
# names libedit2 as well: the line editor is loaded with dlopen, which dpkg-shlibdeps cannot see.
set(JDCONVERT_MAINTAINER "jdconvert developers <jdconvert@localhost>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jdconvert)
set(CPACK_PACKAGE_VENDOR "jdconvert developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converts a civil date and time into its Julian Day, in Italian")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "jdconvert asks, in Italian, for a civil date and time (year, month, day,\n\
hour, minute and second), checks each answer and prints the Julian Day of\n\
that instant, the continuous day count of astronomy. Dates before 15 October\n\
1582 are taken in the Julian calendar, later ones in the Gregorian calendar.\n\
It reads its answers from a terminal, a file or a pipe.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${JDCONVERT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libedit2")

include(CPack)
