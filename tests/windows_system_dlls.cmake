# Checks that jdconvert.exe imports only DLLs that every Windows has: the C++ run-time, libgcc
# and the threads library of mingw-w64 are linked into it, so a user copies the one file.
#
#   cmake -DOBJDUMP=<x86_64-w64-mingw32-objdump> -DPROGRAM=<jdconvert.exe> -P windows_system_dlls.cmake
#
cmake_minimum_required(VERSION 3.22)

# The system's own DLLs of Windows 7 and later that a console program may import.
set(system_dlls kernel32.dll advapi32.dll msvcrt.dll ntdll.dll user32.dll imagehlp.dll
                dbghelp.dll shell32.dll ole32.dll ws2_32.dll)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
                OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM} imports no DLL at all: not the program's headers")
endif()
set(foreign)
foreach(line IN LISTS imports)
  string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" lower)
  message(STATUS "imports ${dll}")
  if(NOT lower IN_LIST system_dlls)
    list(APPEND foreign ${dll})
  endif()
endforeach()
if(NOT imports MATCHES "[Kk][Ee][Rr][Nn][Ee][Ll]32")
  message(FATAL_ERROR "${PROGRAM} does not import KERNEL32.dll")
endif()
if(foreign)
  message(FATAL_ERROR "${PROGRAM} needs DLLs that Windows does not have: ${foreign}")
endif()
