# Cross build for 64-bit Windows with MinGW-w64. The -posix compilers give std::thread and
# std::mutex (the win32 thread model has neither); everything links statically, so no MinGW
# DLL has to travel with the program. Built programs run under Wine through wine-run, which
# keeps a private Wine prefix in the build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian keeps wine64 out of PATH.
find_program(VELTRIN_WINE64 wine64 PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine
             NO_CMAKE_FIND_ROOT_PATH)
find_program(VELTRIN_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine
             NO_CMAKE_FIND_ROOT_PATH)
if(VELTRIN_WINE64 AND VELTRIN_WINESERVER)
    set(_wine_env ${CMAKE_CURRENT_LIST_DIR}/wine-env.sh)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine-run @ONLY CONTENT
"#!/bin/sh
# Runs a Windows program of this build tree under Wine, in the tree's private prefix.
export VELTRIN_WINE64='${VELTRIN_WINE64}' VELTRIN_WINESERVER='${VELTRIN_WINESERVER}'
exec '${_wine_env}' run '${CMAKE_BINARY_DIR}/wine' \"$@\"
")
    file(CHMOD ${CMAKE_BINARY_DIR}/wine-run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()
