# SPDX-License-Identifier: Apache-2.0
# Cross-builds m2order for 64-bit Windows with MinGW-w64, as Debian packages
# it (g++-mingw-w64-x86-64), and runs what is built under Wine (wine64):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The compiler is the variant with POSIX threads: the tests' helpers need
# std::thread, which the Win32-threads variant lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(M2ORDER_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${M2ORDER_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${M2ORDER_MINGW_PREFIX}-g++-posix)

# Libraries and headers come from the target's tree only, programs from the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${M2ORDER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian keeps wine64 out of PATH, in /usr/lib/wine. A given
# CMAKE_CROSSCOMPILING_EMULATOR is kept.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(M2ORDER_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine)
  if(M2ORDER_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${M2ORDER_WINE})
  endif()
endif()
