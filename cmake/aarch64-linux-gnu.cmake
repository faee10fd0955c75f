# Cross-builds for linux-arm64 (glibc) on a Debian x86-64 machine: Debian's
# cross compiler (g++-aarch64-linux-gnu), and the arm64 libraries of Debian's
# multiarch (libtbb-dev:arm64, libgtest-dev:arm64, libbenchmark-dev:arm64),
# which live in /usr/lib/aarch64-linux-gnu. scripts/setup-arm64 installs them.
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The multiarch folders (lib/aarch64-linux-gnu) under /usr are searched for
# packages and libraries, never the host's (lib/x86_64-linux-gnu).
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The test programs run under user-mode emulation: gtest_discover_tests lists
# the tests at build time and CTest runs them through it.
find_program(VORNIK_QEMU_AARCH64 qemu-aarch64-static qemu-aarch64)
if(VORNIK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORNIK_QEMU_AARCH64})
endif()
