# What knows the processor: the floating-point control state, the registers of a signal's
# machine context, the alignment-check flag and, on x86, the program's own answers to four
# <cfenv> calls. Each processor family that needs its own has a directory of
# platform/processor/; a file of platform/processor/portable/ serves every processor whose directory lacks a file of that name.
#
# Sets JDCONVERT_PROCESSOR (x86, aarch64 or portable) and JDCONVERT_PROCESSOR_SOURCES.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
  set(JDCONVERT_PROCESSOR x86)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(JDCONVERT_PROCESSOR aarch64)
else()
  set(JDCONVERT_PROCESSOR portable)
endif()

file(GLOB JDCONVERT_PROCESSOR_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/processor/${JDCONVERT_PROCESSOR}/*.cpp)
file(GLOB portable_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/processor/portable/*.cpp)
foreach(source IN LISTS portable_sources)
  get_filename_component(name ${source} NAME)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/platform/processor/${JDCONVERT_PROCESSOR}/${name})
    list(APPEND JDCONVERT_PROCESSOR_SOURCES ${source})
  endif()
endforeach()
# On Windows the registers come from the system's CONTEXT record rather than a signal's
# ucontext: a file of platform/windows/processor/ takes the place of the processor room's file
# of the same name.
if(WIN32)
  # Only a fault that arrives as a signal disarms the alignment check
  # (platform/posix/signals/alignment_check.h).
  list(FILTER JDCONVERT_PROCESSOR_SOURCES EXCLUDE REGEX "/alignment_check\\.cpp$")
  file(GLOB windows_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/windows/processor/*.cpp)
  foreach(source IN LISTS windows_sources)
    get_filename_component(name ${source} NAME)
    list(FILTER JDCONVERT_PROCESSOR_SOURCES EXCLUDE REGEX "/${name}$")
    list(APPEND JDCONVERT_PROCESSOR_SOURCES ${source})
  endforeach()
endif()
message(STATUS "Processor: ${CMAKE_SYSTEM_PROCESSOR}, platform/processor/${JDCONVERT_PROCESSOR}")
