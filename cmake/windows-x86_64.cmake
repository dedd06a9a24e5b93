# SPDX-License-Identifier: GPL-3.0-or-later
# Builds for 64-bit Windows with Debian's mingw-w64. The posix thread model is the one whose GCC
# has std::thread. QUELLMARK_WINDOWS_DEPS names the folder that scripts/windows-deps.sh filled
# (Qt, ICU and libsodium built for Windows); the same file builds those dependencies too.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUELLMARK_WINDOWS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUELLMARK_WINDOWS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELLMARK_WINDOWS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELLMARK_WINDOWS_TRIPLE}-windres)
set(CMAKE_AR ${QUELLMARK_WINDOWS_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUELLMARK_WINDOWS_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects read this file again without the cache: hand them the folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUELLMARK_WINDOWS_DEPS)
if(NOT QUELLMARK_WINDOWS_DEPS AND DEFINED ENV{QUELLMARK_WINDOWS_DEPS})
    set(QUELLMARK_WINDOWS_DEPS $ENV{QUELLMARK_WINDOWS_DEPS})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${QUELLMARK_WINDOWS_TRIPLE})
if(QUELLMARK_WINDOWS_DEPS)
    list(PREPEND CMAKE_FIND_ROOT_PATH ${QUELLMARK_WINDOWS_DEPS})
endif()
# Programs are the build machine's own (Qt's moc, rcc, uic come from Debian's Qt); everything
# linked into the program comes from the Windows folders alone.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A PE file carries its link time unless told not to; without it no two builds are alike.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")
endforeach()
