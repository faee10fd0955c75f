// Stand-ins for the C++ runtime's exception functions, which Debian's wasm32
// libc++abi is built without. A throw cannot be caught here: it notes what was
// thrown and ends the call with a trap. The glue (lib/wasm) then unwinds the
// call's heap (call_heap.h), restores the stack and throws the Error that
// runMember would have thrown for that exception. operator new is replaced so
// that running out of memory is such a throw (the runtime's own would abort).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <typeinfo>

namespace {

// What the last throw threw, for the glue.
enum class Thrown : std::int32_t {
  /// Nothing was thrown: the trap came from elsewhere.
  Nothing = 0,
  /// std::bad_alloc or a type derived from it.
  OutOfMemory = 1,
  /// Any other type, named by thrownType.
  Other = 2,
};
Thrown thrown = Thrown::Nothing;
const char* thrownType = "";

// The thrown object is made here, since even bad_alloc must be thrown without
// allocating; it is never read.
alignas(16) unsigned char exceptionRoom[256];

}  // namespace

extern "C" {

void* __cxa_allocate_exception(std::size_t size) noexcept {
  if (size > sizeof exceptionRoom) __builtin_trap();
  return exceptionRoom;
}

void __cxa_free_exception(void* /*object*/) noexcept {}

[[noreturn]] void __cxa_throw(void* /*object*/, std::type_info* type, void (* /*destructor*/)(void*)) {
  const bool outOfMemory = *type == typeid(std::bad_alloc) || *type == typeid(std::bad_array_new_length);
  thrown = outOfMemory ? Thrown::OutOfMemory : Thrown::Other;
  thrownType = type->name();
  __builtin_trap();
}

// What the last call that trapped threw, and clears it: 0 nothing, 1 out of
// memory, 2 another type (its name at vornik_thrown_type()).
__attribute__((export_name("vornik_take_thrown"))) std::int32_t vornik_take_thrown(void) noexcept {
  const Thrown last = thrown;
  thrown = Thrown::Nothing;
  return static_cast<std::int32_t>(last);
}

__attribute__((export_name("vornik_thrown_type"))) const char* vornik_thrown_type(void) noexcept { return thrownType; }

}  // extern "C"

void* operator new(std::size_t size) {
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }

void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* block = std::aligned_alloc(static_cast<std::size_t>(alignment), size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
