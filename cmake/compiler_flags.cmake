# The compiler's warnings for every build; -Werror only where the project asks for it.
#
# JDCONVERT_WERROR: the project's own builds (the developer's `make test`, CI) turn every
# warning into an error. A distribution build leaves it off, so that a newer compiler's new
# warning cannot break a user's build.
#
# JDCONVERT_HARDEN: the hardening flags Debian builds its packages with. They stand before the
# flags of the environment (CXXFLAGS and LDFLAGS, which CMake reads on the first configure), so
# a distribution build can still override any of them. Builds with the sanitizers or for the
# fuzzers go without: they look for faults and are never installed.
option(JDCONVERT_WERROR "Turn every compiler warning into an error" OFF)
option(JDCONVERT_HARDEN "Build with Debian's hardening flags" ON)

add_compile_options(-Wall -Wextra)
if(JDCONVERT_WERROR)
  add_compile_options(-Werror)
endif()

# The same object code whatever folder the sources and the build lie in. Not in a coverage
# build, whose counts files must keep their full paths.
if(NOT JDCONVERT_COVERAGE)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
endif()

# A multiplication and an addition are rounded one after the other on every machine. GCC
# would otherwise fuse them into one instruction, rounded once, where the processor has it
# (every 64-bit ARM processor does), and a Julian Day or a converted number could differ in
# its last bit from the one an x86 machine gives.
add_compile_options(-ffp-contract=off)

if(JDCONVERT_HARDEN AND NOT JDCONVERT_SANITIZED AND NOT JDCONVERT_FUZZ)
  include(CheckCXXCompilerFlag)
  include(CheckPIESupported)

  set(hardening -Wformat -Werror=format-security)
  set(hardening_flags -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  if(WIN32)
    # Windows probes every page of a large frame itself (___chkstk_ms), and with the flag
    # mingw-w64's GCC 12 stops with an internal error (seh_emit_stackalloc) on some functions.
    list(REMOVE_ITEM hardening_flags -fstack-clash-protection)
  endif()
  foreach(flag IN LISTS hardening_flags)
    string(MAKE_C_IDENTIFIER "JDCONVERT_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      list(APPEND hardening ${flag})
    endif()
  endforeach()
  # Fortification needs optimisation, and yields to a level that the environment chose.
  # (mingw-w64's fortified functions would need libssp's DLL: not on Windows.)
  if(NOT WIN32 AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"
     AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    list(APPEND hardening -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  endif()
  list(JOIN hardening " " hardening)
  set(CMAKE_CXX_FLAGS "${hardening} ${CMAKE_CXX_FLAGS}")
  if(WIN32)
    # A PE image: relocatable anywhere (ASLR, also above 4 GiB) and no executable data.
    set(CMAKE_EXE_LINKER_FLAGS "-Wl,--dynamicbase -Wl,--nxcompat ${CMAKE_EXE_LINKER_FLAGS}")
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)  # a 32-bit image has no addresses above 4 GiB
      set(CMAKE_EXE_LINKER_FLAGS "-Wl,--high-entropy-va ${CMAKE_EXE_LINKER_FLAGS}")
    endif()
  else()
    set(CMAKE_EXE_LINKER_FLAGS "-Wl,-z,relro -Wl,-z,now ${CMAKE_EXE_LINKER_FLAGS}")
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    check_pie_supported()
  endif()
endif()
