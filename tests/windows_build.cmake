# The tests of the Windows build (cross-built with mingw-w64, run under wine): GoogleTest from
# its sources, built with the same compiler, and the unit tests of each layer, one .exe a
# layer as on Linux, from the same test sources wherever they do not test POSIX itself.
# Included by tests/CMakeLists.txt on WIN32 in place of the Linux tests.

# GoogleTest and GoogleMock from Debian's sources (the package googletest), with the
# program's compiler; their own warnings are not the project's and fail nothing.
set(JDCONVERT_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built with the cross compiler for the Windows tests")
if(NOT EXISTS ${JDCONVERT_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are not in ${JDCONVERT_GOOGLETEST_SOURCE} "
                      "(Debian's package googletest; scripts/install-deps windows)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# Windows threads inside GoogleTest, not winpthreads.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${JDCONVERT_GOOGLETEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL)
foreach(library gtest gtest_main gmock gmock_main)
  target_compile_options(${library} PRIVATE -w)
endforeach()
include(GoogleTest)

# Every test program runs under wine (support/windows/run_under_wine.sh), in a wine prefix of
# the build's own, so that a test run leaves nothing outside the build directory and never meets
# the state of another prefix; wine's own diagnostics are off, as they would land in the bytes
# that the tests compare.
if(NOT JDCONVERT_WINE)
  message(FATAL_ERROR "the Windows tests run under wine, which is not installed "
                      "(scripts/install-deps windows)")
endif()
set(JDCONVERT_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH
    "The wine prefix that the Windows tests run in")
find_program(JDCONVERT_WINESERVER wineserver REQUIRED)
set(JDCONVERT_WINE_COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${JDCONVERT_WINEPREFIX}
    WINEDEBUG=-all WINE=${JDCONVERT_WINE} WINESERVER=${JDCONVERT_WINESERVER}
    /bin/sh ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/run_under_wine.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${JDCONVERT_WINE_COMMAND})
# The prefix is made once, before any test program runs (GoogleTest's discovery runs each one
# when it is linked, several at a time in a parallel build): wine programs that start together in a
# prefix that does not exist yet can leave it without its 32-bit half, in which a later test
# program fails to start.
set(wine_prefix_made ${JDCONVERT_WINEPREFIX}/jdconvert-prefix-made)
add_custom_command(OUTPUT ${wine_prefix_made}
  COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${JDCONVERT_WINEPREFIX} WINEDEBUG=-all
          ${JDCONVERT_WINE} wineboot --init
  COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${JDCONVERT_WINEPREFIX} ${JDCONVERT_WINESERVER} --wait
  COMMAND ${CMAKE_COMMAND} -E touch ${wine_prefix_made}
  COMMENT "Making the wine prefix of the tests, ${JDCONVERT_WINEPREFIX}")
add_custom_target(wine_prefix DEPENDS ${wine_prefix_made})

# A GoogleTest case that skips itself (GTEST_SKIP, with its reason) is a skipped test for
# ctest too, not a passed one.
set(GTEST_SKIPPED "\\[  SKIPPED \\]")

# Helpers shared by the tests, in the forms that Windows has.
add_library(test_support STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/support/file_text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/child_process.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/code_addresses.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/files.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/run_program.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/test_handles.cpp)
target_include_directories(test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_support PUBLIC jdconvert_core GTest::gtest)
target_compile_definitions(test_support PUBLIC
  JDCONVERT_PROGRAM="$<TARGET_FILE:jdconvert>"
  JDCONVERT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  JDCONVERT_VERSION="${PROJECT_VERSION}"
  JDCONVERT_CROSS_BUILD=1
  JDCONVERT_NUMBER_CORPUS="${CMAKE_CURRENT_SOURCE_DIR}/data/number-corpus")

# The test sources that are about POSIX itself, and have no Windows form: the rooms of
# platform/posix/ (the line editor's typed characters of a pseudo-terminal, the devices POSIX
# opens for the DOS names, POSIX paths, the main thread's stack by the thread library, SIGQUIT
# sent to the events' thread, a descriptor's mode), each beside its Windows form in
# platform/windows/ where it has one.
set(POSIX_ONLY_TESTS platform/posix/)

# Unit tests: one executable a layer, as on Linux; the tests of platform/windows/ go into
# platform_tests beside the portable ones of platform/.
foreach(room dialogue console runtime platform)
  file(GLOB_RECURSE ROOM_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp)
  foreach(left_out IN LISTS POSIX_ONLY_TESTS)
    list(FILTER ROOM_TESTS EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${left_out}")
  endforeach()
  if(ROOM_TESTS)
    add_executable(${room}_tests ${ROOM_TESTS})
    target_link_libraries(${room}_tests PRIVATE jdconvert_core test_support GTest::gtest
                          GTest::gmock GTest::gtest_main)
    # The test programs, like the program, need no DLL of the compiler's under wine.
    target_link_options(${room}_tests PRIVATE -static)
    add_dependencies(${room}_tests wine_prefix)
    gtest_discover_tests(${room}_tests DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS unit SKIP_REGULAR_EXPRESSION ${GTEST_SKIPPED})
  endif()
endforeach()

# jdconvert.exe is one file that runs on any Windows: it imports the system's DLLs only.
add_test(NAME program_imports_only_system_dlls
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:jdconvert>
          -P ${CMAKE_CURRENT_SOURCE_DIR}/windows_system_dlls.cmake)
set_tests_properties(program_imports_only_system_dlls PROPERTIES LABELS package)

# The end-to-end runs of jdconvert.exe, where they are written.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/windows/CMakeLists.txt)
  add_subdirectory(windows)
endif()
