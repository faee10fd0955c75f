# Compiler options of every target of the WebAssembly build.
#
# -fexceptions keeps the sources as they are: with no exception-handling
# model for the target, `throw` calls __cxa_throw (src/wasm/cxa_throw.cc,
# which ends the call: Debian's wasm32 libc++abi has no unwinder) and no
# handler is compiled. The glue in lib/wasm turns the end of such a call into
# the thrown JavaScript Error. wasm SIMD (-msimd128) lets the compiler
# vectorise the scanning loops; every Node.js line the package supports runs it.
add_compile_options(-fexceptions -msimd128)
