# Builds the add-on as WebAssembly (wasm32-wasi) with Debian's clang-19 and
# lld-19, wasi-libc and the wasm32 C++ runtime (libc++-19-dev-wasm32,
# libc++abi-19-dev-wasm32, libclang-rt-19-dev-wasm32); scripts/setup installs
# them for contributors. Node-API comes from the npm package emnapi.
#   cmake -S . -B build-wasm --toolchain cmake/wasm32-wasi.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
find_program(VORNIK_WASM_CLANG NAMES clang-19 REQUIRED)
find_program(VORNIK_WASM_CLANGXX NAMES clang++-19 REQUIRED)
set(CMAKE_C_COMPILER ${VORNIK_WASM_CLANG})
set(CMAKE_CXX_COMPILER ${VORNIK_WASM_CLANGXX})
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The compiler checks link a whole program; a library is enough here.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# wasi-libc, libc++ and the builtins live under /usr (lib/wasm32-wasi,
# include/wasm32-wasi), where clang looks for them for this target; nothing
# of the host's is searched for.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
