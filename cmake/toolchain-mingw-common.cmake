# Shared part of the mingw-w64 toolchain files; FENDORIN_MINGW_ARCH (x86_64 or
# i686) is set by the file that includes this one.
#
# Debian's mingw-w64 compilers come in two thread models. The "-posix" ones
# are used: the default "win32" model has no std::thread, std::mutex or
# std::condition_variable. Everything is linked statically, so the programs
# need no libstdc++, libgcc or libwinpthread DLL beside them and import only
# system DLLs (check with `${triple}-objdump -p X.exe | grep 'DLL Name'`).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${FENDORIN_MINGW_ARCH})
set(FENDORIN_MINGW_TRIPLE ${FENDORIN_MINGW_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${FENDORIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FENDORIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FENDORIN_MINGW_TRIPLE}-windres)
# CMake does not derive the binutils' names from a compiler name ending in -posix.
set(CMAKE_AR /usr/bin/${FENDORIN_MINGW_TRIPLE}-ar)
set(CMAKE_RANLIB /usr/bin/${FENDORIN_MINGW_TRIPLE}-ranlib)

# Libraries and headers only from the mingw sysroot; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${FENDORIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Cross-built programs (tests, test discovery) run under Wine with the build
# folder's own prefix; see cmake/wine-emulator.sh.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-emulator.sh)
