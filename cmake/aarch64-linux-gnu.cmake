# Builds for 64-bit Arm Linux with Debian's cross compiler (g++-aarch64-linux-gnu) and runs what
# it builds under qemu's user-mode emulator (qemu-user):
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#         -DONDORIA_BUILD_APP=OFF -DONDORIA_GTEST_SOURCE_DIR=/usr/src/googletest
# Only the core and its tests: Qt and GoogleTest are not installed for arm64, so the first is
# left out and the second built from Debian's sources.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ONDORIA_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ONDORIA_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ONDORIA_CROSS_TRIPLET}-g++)

# The target's libraries and packages come from its own tree only: the machine's x86-64 ones
# would be found first otherwise.
set(ONDORIA_CROSS_ROOT /usr/${ONDORIA_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${ONDORIA_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests, test discovery and the programs tests build run through this; -L finds the target's
# dynamic loader and libraries.
find_program(ONDORIA_QEMU_AARCH64 qemu-aarch64)
if(NOT ONDORIA_QEMU_AARCH64)
    set(ONDORIA_QEMU_AARCH64 qemu-aarch64)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${ONDORIA_QEMU_AARCH64} -L ${ONDORIA_CROSS_ROOT})
