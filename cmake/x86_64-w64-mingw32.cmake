# Builds for 64-bit Windows with Debian's mingw-w64 cross compiler, its posix thread model
# (g++-mingw-w64-x86-64-posix), and runs what it builds under Wine:
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
#         -DONDORIA_BUILD_APP=OFF -DONDORIA_GTEST_SOURCE_DIR=/usr/src/googletest
# The core and its tests need no Qt; GoogleTest is built from Debian's sources.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ONDORIA_CROSS_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ONDORIA_CROSS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ONDORIA_CROSS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ONDORIA_CROSS_TRIPLET}-windres)

# The target's libraries and packages come from its own tree only.
set(ONDORIA_CROSS_ROOT /usr/${ONDORIA_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${ONDORIA_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests, test discovery and the programs tests build run through Wine (Debian's `wine`).
find_program(ONDORIA_WINE wine)
if(NOT ONDORIA_WINE)
    set(ONDORIA_WINE wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${ONDORIA_WINE})
