# Compiler options of every target of the WebAssembly build.
#
# -fexceptions keeps the sources as they are: with no exception-handling
# model for the target, `throw` calls __cxa_throw (src/wasm/cxa_throw.cc,
# which ends the call: Debian's wasm32 libc++abi has no unwinder) and no
# handler is compiled. The glue in lib/wasm turns the end of such a call into
# the thrown JavaScript Error.
add_compile_options(-fexceptions)
# wasm SIMD lets the compiler vectorise the scanning loops; every Node.js line
# the package supports runs it, and so do current browsers.
option(VORNIK_WASM_SIMD "Compile the WebAssembly build with wasm SIMD (-msimd128)" ON)
if(VORNIK_WASM_SIMD)
  add_compile_options(-msimd128)
endif()
