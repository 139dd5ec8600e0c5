// The one place where the enumeration layer gets and gives back heap memory.
//
// Every heap object of the layer derives from CD3duAlloc, whose operator new
// returns null instead of throwing when memory is short, so each allocation
// site checks for null and reports the shortage in the layer's own terms.
// The memory methods are replaceable, which is how tests make the n-th
// allocation fail (see base/testing/fault_allocator.h).
#ifndef BASE_D3DU_ALLOC_H_
#define BASE_D3DU_ALLOC_H_

#include <cstddef>

// Returns `size` bytes, or null when memory is short. Never throws.
void* D3duMalloc(size_t size) noexcept;
// Gives back memory from D3duMalloc; null is ignored.
void D3duFree(void* block) noexcept;

struct D3duMemoryMethods {
  void* (*allocate)(size_t size);
  void (*release)(void* block);
};

// Installs `methods` (copied) for every later D3duMalloc and D3duFree; null
// restores the ordinary allocator. Memory must be given back through the
// methods that handed it out, so switch only when no layer object is alive.
void D3duSetMemoryMethods(const D3duMemoryMethods* methods) noexcept;

// Base of every heap object of the layer. It has no fields.
class CD3duAlloc {
 public:
  static void* operator new(size_t size) noexcept { return D3duMalloc(size); }
  static void* operator new[](size_t size) noexcept { return D3duMalloc(size); }
  static void operator delete(void* block) noexcept { D3duFree(block); }
  static void operator delete[](void* block) noexcept { D3duFree(block); }
};

// Heap copy of a NUL-terminated text, owned by the caller and given back with
// D3duFree; null when memory is short or `text` is null.
char* DuplicateString(const char* text) noexcept;

#endif  // BASE_D3DU_ALLOC_H_
