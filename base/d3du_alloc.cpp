/*
 * Routes the layer's heap requests through one replaceable pair of functions, held in g_methods,
 * which starts out as malloc and free.
 */
#include "d3du_alloc.h"

#include <cstdlib>
#include <cstring>

namespace {

void* OrdinaryAllocate(size_t size) { return std::malloc(size); }
void OrdinaryRelease(void* block) { std::free(block); }

D3duMemoryMethods g_methods = {OrdinaryAllocate, OrdinaryRelease};

}  // namespace

void* D3duMalloc(size_t size) noexcept {
  // A zero-byte request still yields a distinct block, as operator new must.
  return g_methods.allocate(size == 0 ? 1 : size);
}

void D3duFree(void* block) noexcept {
  // A replacement release method therefore never receives null.
  if (block != nullptr) g_methods.release(block);
}

void D3duSetMemoryMethods(const D3duMemoryMethods* methods) noexcept {
  if (methods == nullptr) {
    g_methods = {OrdinaryAllocate, OrdinaryRelease};
  } else {
    g_methods = *methods;
  }
}

char* DuplicateString(const char* text) noexcept {
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text);
  // The extra byte holds the terminator: "abc" takes 4 bytes, and an empty text still gets a block
  // of 1.
  char* copy = static_cast<char*>(D3duMalloc(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}
