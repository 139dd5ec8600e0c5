// Zero-suppressed packing of byte blocks.
//
// A block of L bytes is stored as ceil(L/8) groups: a flag byte whose bit i
// says that source byte 8k+i is non-zero, followed by the group's non-zero
// bytes in order. The packed form does not record L; the reader knows it
// from the record kind. Both functions make one pass and allocate nothing.
#ifndef CACHE_ZERO_PACKING_H_
#define CACHE_ZERO_PACKING_H_

#include "platform/platform.h"

// Capacity meaning "no limit".
constexpr DWORD kUnboundedCapacity = 0xFFFFFFFFu;

// Packs `sourceLength` bytes of `source` into `destination`, which may be
// null to count only. At most `capacity` bytes are produced (or counted)
// unless it is kUnboundedCapacity. On S_OK, *packedLength (when given) is the
// number of bytes produced.
// Fails with E_INVALIDARG for a null source, E_FAIL when the output would
// exceed the capacity; the destination then holds a partial result.
HRESULT PackZeroSuppressed(void* destination, DWORD capacity, DWORD* packedLength,
                           const void* source, DWORD sourceLength);

// Produces `length` bytes into `destination` from the packed `source` of
// `sourceLength` bytes. On S_OK, *consumed (when given) is the number of
// source bytes read; bytes after them belong to the caller.
// Fails with E_INVALIDARG for a null pointer, E_FAIL when the source ends
// before `length` bytes are produced; the destination then holds what was
// produced so far.
HRESULT UnpackZeroSuppressed(void* destination, DWORD length, const void* source,
                             DWORD sourceLength, DWORD* consumed);

#endif  // CACHE_ZERO_PACKING_H_
