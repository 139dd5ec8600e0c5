/* Result codes of the enumeration layer. A result is a signed 32-bit status:
 * 0 for success, negative for failure. Beside these, a failing DirectDraw or
 * Direct3D call is passed on with the platform's own code.
 *
 * Plain C macros, so that the C interface (enum/d3dx_c.h) and the C++ code
 * share one definition; each expands to an HRESULT where it is used. */
#ifndef BASE_D3DX_RESULT_H_
#define BASE_D3DX_RESULT_H_

#define RESULT_OK ((HRESULT)0)
#define RESULT_OUT_OF_MEMORY ((HRESULT)0xC8770BB8u)
#define RESULT_NULL_POINTER ((HRESULT)0xC8770BB9u)
#define RESULT_BAD_HANDLE ((HRESULT)0xC8770BBAu)
#define RESULT_BAD_INDEX ((HRESULT)0xC8770BC4u)
#define RESULT_DEVICE_LIST_FAILED ((HRESULT)0xC8770BC5u)
#define RESULT_STARTUP_FAILED ((HRESULT)0xC8770BC6u)
#define RESULT_NOT_INITIALIZED ((HRESULT)0xC8770BC7u)
#define RESULT_NO_DEPTH_FORMAT ((HRESULT)0xC8770BD8u)
/* A call into the layer from inside one of its own calls (a window hook or
 * callback of the caller that the platform runs meanwhile): refused, with
 * nothing touched. */
#define RESULT_BUSY ((HRESULT)0xC8770BD9u)
/* No device of the machine is one the setup program would offer with a mode
 * the game runs in: no choice can be made for it. */
#define RESULT_NO_HARDWARE_DEVICE ((HRESULT)0xC8770BDAu)

#endif /* BASE_D3DX_RESULT_H_ */
