#include "zero_packing.h"

#include <cstdint>

HRESULT PackZeroSuppressed(void* destination, DWORD capacity, DWORD* packedLength,
                           const void* source, DWORD sourceLength) {
  if (source == nullptr) return E_INVALIDARG;
  const uint8_t* src = static_cast<const uint8_t*>(source);
  uint8_t* dst = static_cast<uint8_t*>(destination);
  const bool bounded = capacity != kUnboundedCapacity;
  DWORD produced = 0;

  for (DWORD groupStart = 0; groupStart < sourceLength; groupStart += 8) {
    if (bounded && produced >= capacity) return E_FAIL;
    const DWORD flagAt = produced++;
    if (dst != nullptr) dst[flagAt] = 0;
    uint8_t flags = 0;
    const DWORD remaining = sourceLength - groupStart;
    const DWORD groupLength = remaining < 8 ? remaining : 8;
    for (DWORD i = 0; i < groupLength; ++i) {
      const uint8_t byte = src[groupStart + i];
      if (byte == 0) continue;
      if (bounded && produced >= capacity) return E_FAIL;
      if (dst != nullptr) dst[produced] = byte;
      ++produced;
      flags = static_cast<uint8_t>(flags | (1u << i));
    }
    if (dst != nullptr) dst[flagAt] = flags;
  }
  if (packedLength != nullptr) *packedLength = produced;
  return S_OK;
}

HRESULT UnpackZeroSuppressed(void* destination, DWORD length, const void* source,
                             DWORD sourceLength, DWORD* consumed) {
  if (destination == nullptr || source == nullptr) return E_INVALIDARG;
  uint8_t* dst = static_cast<uint8_t*>(destination);
  const uint8_t* src = static_cast<const uint8_t*>(source);
  DWORD produced = 0;
  DWORD read = 0;

  while (produced < length) {
    if (read >= sourceLength) return E_FAIL;
    const uint8_t flags = src[read++];
    for (unsigned bit = 0; bit < 8 && produced < length; ++bit) {
      if ((flags & (1u << bit)) == 0) {
        dst[produced++] = 0;
        continue;
      }
      if (read >= sourceLength) return E_FAIL;
      dst[produced++] = src[read++];
    }
  }
  if (consumed != nullptr) *consumed = read;
  return S_OK;
}
