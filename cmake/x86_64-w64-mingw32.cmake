# Cross-builds for win32-x64 on a Debian x86-64 machine: clang-19 for the
# x86_64-w64-mingw32 target with Debian's mingw-w64 headers and runtime and
# the libstdc++ of its GCC 12 (posix threads), linked statically, so that the
# add-on needs nothing but Windows' own DLLs. GCC 12 itself is not used: its
# thread_local destructors run on freed storage when a thread ends. The test
# programs run under Wine. scripts/setup-windows installs all of it.
#   cmake -S . -B build-windows --toolchain cmake/x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER ${triple}-windres)
# lld-link's librarian makes the import library of Node-API (src/addon).
find_program(VORNIK_LLD_LINK NAMES lld-link-19 lld-link REQUIRED)
# lld links: GNU ld warns on every typeinfo that clang and GCC lay out in
# sections of different sizes. The posix flavour of the runtime: std::thread
# and std::mutex on winpthreads.
# GCC 12's std::stable_sort calls its own deprecated get_temporary_buffer,
# which clang reports from inside that header; the Linux builds keep the
# warning for the project's code.
set(CMAKE_CXX_FLAGS_INIT "-pthread -Wno-deprecated-declarations")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-pthread -static -fuse-ld=lld")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-pthread -static -fuse-ld=lld")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-pthread -static -fuse-ld=lld")
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Debian has no GoogleTest for this target: it is built from the source that
# libgtest-dev installs.
set(VORNIK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, built with the tests")
# gtest_discover_tests lists the tests through Wine at build time, and CTest
# runs each through it, in the checkout's own Wine prefix (scripts/wine-windows).
get_filename_component(vornik_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${vornik_root}/scripts/wine-windows)
