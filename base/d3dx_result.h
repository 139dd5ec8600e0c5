// Result codes of the enumeration layer. A result is a signed 32-bit status:
// 0 for success, negative for failure. Beside these, a failing DirectDraw or
// Direct3D call is passed on with the platform's own code.
#ifndef BASE_D3DX_RESULT_H_
#define BASE_D3DX_RESULT_H_

#include <cstdint>

#include "platform/platform.h"

constexpr HRESULT D3dxResult(uint32_t bits) { return static_cast<HRESULT>(bits); }

constexpr HRESULT RESULT_OK = 0;
constexpr HRESULT RESULT_OUT_OF_MEMORY = D3dxResult(0xC8770BB8u);
constexpr HRESULT RESULT_NULL_POINTER = D3dxResult(0xC8770BB9u);
constexpr HRESULT RESULT_BAD_HANDLE = D3dxResult(0xC8770BBAu);
constexpr HRESULT RESULT_BAD_INDEX = D3dxResult(0xC8770BC4u);
constexpr HRESULT RESULT_DEVICE_LIST_FAILED = D3dxResult(0xC8770BC5u);
constexpr HRESULT RESULT_STARTUP_FAILED = D3dxResult(0xC8770BC6u);
constexpr HRESULT RESULT_NOT_INITIALIZED = D3dxResult(0xC8770BC7u);
constexpr HRESULT RESULT_NO_DEPTH_FORMAT = D3dxResult(0xC8770BD8u);

#endif  // BASE_D3DX_RESULT_H_
