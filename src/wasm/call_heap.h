#pragma once
// The heap of member calls, for the WebAssembly build. A call into the module
// that ends without returning (a trap: see cxa_throw.cc) leaves its C++ frames
// unwound without their destructors; so every block that a call allocates is
// listed until the call returns, and such a call gives back every block it
// had allocated and not freed. The glue (lib/wasm) opens a frame before each
// call into the module and closes it after. The functions are exported to it.

#include <cstddef>

extern "C" {

// Opens the frame of a call; nested calls (a constructor of a subclass that
// merges) open frames of their own.
void vornik_call_enter(void) noexcept;
// Closes the innermost frame of a call that returned: its blocks are no
// longer listed (a returned call has released or handed over all it holds).
void vornik_call_leave(void) noexcept;
// Closes the innermost frame of a call that did not return, freeing every
// block it allocated that is still allocated.
void vornik_call_unwind(void) noexcept;
// Bytes allocated through malloc and operator new, for tests of the unwinding.
std::size_t vornik_heap_live_bytes(void) noexcept;
}
