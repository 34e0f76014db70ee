# Builds for 64-bit Windows with Debian's mingw-w64 cross compilers (g++-mingw-w64-x86-64-posix)
# and runs what it builds under Wine (wine):
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
#         -DCMAKE_FIND_ROOT_PATH=<Qt for Windows> -DONDORIA_GTEST_SOURCE_DIR=/usr/src/googletest
# Qt for Windows is not packaged: scripts/windows builds it once and passes its folder. Wine finds
# the DLLs the programs load where WINEPATH names them: the compiler's run-time DLLs, Qt's bin and
# the build's third_party/glibc-cos (scripts/test sets it, with ondoria_wine_path).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ONDORIA_CROSS_TRIPLET x86_64-w64-mingw32)
# The posix flavour: the win32 one has no std::thread or std::mutex in GCC 12.
set(CMAKE_C_COMPILER ${ONDORIA_CROSS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ONDORIA_CROSS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ONDORIA_CROSS_TRIPLET}-windres)

# The target's libraries and packages come from its own trees only: the compiler's, and any given
# with -DCMAKE_FIND_ROOT_PATH (Qt for Windows). The machine's Linux ones would be found first
# otherwise.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ONDORIA_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests, test discovery and the programs tests build run through this. Debian 12 calls it wine
# (there is no wine64 on the path); it runs 64-bit programs.
find_program(ONDORIA_WINE wine)
if(NOT ONDORIA_WINE)
    set(ONDORIA_WINE wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${ONDORIA_WINE})
