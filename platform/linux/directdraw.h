// DirectDraw 7 declarations for the Linux build: the subset the system uses.
//
// Structures keep the platform's member names, order and sizes (DDPIXELFORMAT
// 32 bytes, DDCAPS 380, DDSURFACEDESC2 124 on 32-bit and 136 on 64-bit
// targets), so the same source compiles against the SDK. The operations are
// provided by the simulated machine (platform/sim).
#ifndef PLATFORM_LINUX_DIRECTDRAW_H_
#define PLATFORM_LINUX_DIRECTDRAW_H_

#include "win32_types.h"

// Results.
#define DD_OK S_OK
// These four are the general HRESULTs under other names, so a switch cannot list both
// DDERR_GENERIC and E_FAIL as cases.
#define DDERR_GENERIC E_FAIL
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_UNSUPPORTED E_NOTIMPL
// The codes below are DirectDraw's own: facility 0x876 with the number in the low 16 bits, here
// 0x82, or 130.
#define DDERR_INVALIDOBJECT D3DU_HRESULT(0x88760082u)
#define DDERR_INVALIDPIXELFORMAT D3DU_HRESULT(0x88760091u)
#define DDERR_NODIRECTDRAWHW D3DU_HRESULT(0x887601FFu)
#define DDERR_INVALIDMODE D3DU_HRESULT(0x88760078u)
#define DDERR_NOEXCLUSIVEMODE D3DU_HRESULT(0x887600E1u)

// Enumeration callback results.
#define DDENUMRET_CANCEL 0
// EnumDisplayModes callbacks return this as an HRESULT, and DirectDrawEnumerateExA callbacks as a
// BOOL, where 1 is also TRUE.
#define DDENUMRET_OK 1

// DirectDrawEnumerateExA flags.
#define DDENUM_ATTACHEDSECONDARYDEVICES 0x00000001u
#define DDENUM_DETACHEDSECONDARYDEVICES 0x00000002u
#define DDENUM_NONDISPLAYDEVICES 0x00000004u

// SetCooperativeLevel flags.
#define DDSCL_FULLSCREEN 0x00000001u
#define DDSCL_NORMAL 0x00000008u
// Exclusive mode is asked for together with DDSCL_FULLSCREEN, 0x11 in all, and not with
// DDSCL_NORMAL.
#define DDSCL_EXCLUSIVE 0x00000010u

// EnumDisplayModes flags.
#define DDEDM_REFRESHRATES 0x00000001u

// GetDeviceIdentifier flags.
#define DDGDI_GETHOSTIDENTIFIER 0x00000001u

// DDSURFACEDESC2 dwFlags.
#define DDSD_CAPS 0x00000001u
// Each bit vouches for one member of the description; a member whose bit is clear carries no
// meaning. Height and width together are 0x6.
#define DDSD_HEIGHT 0x00000002u
#define DDSD_WIDTH 0x00000004u
#define DDSD_PITCH 0x00000008u
#define DDSD_PIXELFORMAT 0x00001000u
#define DDSD_REFRESHRATE 0x00040000u

// DDSCAPS dwCaps.
#define DDSCAPS_OFFSCREENPLAIN 0x00000040u
// A surface's kind and its memory are separate bits to be combined: a texture in video memory is
// 0x1000 | 0x4000 = 0x5000.
#define DDSCAPS_PRIMARYSURFACE 0x00000200u
#define DDSCAPS_SYSTEMMEMORY 0x00000800u
#define DDSCAPS_TEXTURE 0x00001000u
#define DDSCAPS_3DDEVICE 0x00002000u
#define DDSCAPS_VIDEOMEMORY 0x00004000u
#define DDSCAPS_ZBUFFER 0x00020000u

// DDPIXELFORMAT dwFlags.
#define DDPF_ALPHAPIXELS 0x00000001u
// These bits decide which member of each DDPIXELFORMAT union is the one to read. DDPF_RGB with
// DDPF_ALPHAPIXELS, 0x41, means colour masks plus an alpha mask.
#define DDPF_ALPHA 0x00000002u
#define DDPF_FOURCC 0x00000004u
#define DDPF_PALETTEINDEXED4 0x00000008u
#define DDPF_PALETTEINDEXED8 0x00000020u
#define DDPF_RGB 0x00000040u
#define DDPF_ZBUFFER 0x00000400u
#define DDPF_ZPIXELS 0x00002000u
#define DDPF_STENCILBUFFER 0x00004000u
#define DDPF_LUMINANCE 0x00020000u
#define DDPF_BUMPLUMINANCE 0x00040000u
#define DDPF_BUMPDUDV 0x00080000u

// CreatePalette flags.
#define DDPCAPS_8BIT 0x00000004u
// Goes with DDPCAPS_8BIT, 0x44 together, to let all 256 entries be defined.
#define DDPCAPS_ALLOW256 0x00000040u

// The first character lands in the lowest byte: 'D','X','T','1' gives 0x31545844. The cast to BYTE
// comes first because a negative char would otherwise spread its sign over the upper bytes, and
// the cast to DWORD keeps the shift by 24 out of an int's sign bit.
#define MAKEFOURCC(c0, c1, c2, c3)                                              \
  (static_cast<DWORD>(static_cast<BYTE>(c0)) |                                 \
   (static_cast<DWORD>(static_cast<BYTE>(c1)) << 8) |                          \
   (static_cast<DWORD>(static_cast<BYTE>(c2)) << 16) |                         \
   (static_cast<DWORD>(static_cast<BYTE>(c3)) << 24))

// Eight DWORD slots, five of them unions, so each union must stay 4 bytes wide. In a 5-6-5 RGB
// format the slots from the bit count on read 16, 0xF800, 0x07E0, 0x001F.
struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  union {
    DWORD dwRGBBitCount;
    DWORD dwYUVBitCount;
    DWORD dwZBufferBitDepth;
    DWORD dwAlphaBitDepth;
    DWORD dwLuminanceBitCount;
    DWORD dwBumpBitCount;
    DWORD dwPrivateFormatBitCount;
  };
  // The same slot is a red mask or a stencil depth, so code must test dwFlags before it reads one.
  union {
    DWORD dwRBitMask;
    DWORD dwYBitMask;
    DWORD dwStencilBitDepth;
    DWORD dwLuminanceBitMask;
    DWORD dwBumpDuBitMask;
    DWORD dwOperations;
  };
  union {
    DWORD dwGBitMask;
    DWORD dwUBitMask;
    DWORD dwZBitMask;
    DWORD dwBumpDvBitMask;
  };
  union {
    DWORD dwBBitMask;
    DWORD dwVBitMask;
    DWORD dwStencilBitMask;
    DWORD dwBumpLuminanceBitMask;
  };
  union {
    DWORD dwRGBAlphaBitMask;
    DWORD dwYUVAlphaBitMask;
    DWORD dwLuminanceAlphaBitMask;
    DWORD dwRGBZBitMask;
    DWORD dwYUVZBitMask;
  };
};
typedef DDPIXELFORMAT* LPDDPIXELFORMAT;

// The older, one-DWORD form, needed for ddsOldCaps; replacing it there by DDSCAPS2 would shift the
// rest of DDCAPS by 12 bytes.
struct DDSCAPS {
  DWORD dwCaps;
};

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  union {
    DWORD dwCaps4;
    DWORD dwVolumeDepth;
  };
};

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

// Nine DWORD slots take 36 bytes before lpSurface. On 32-bit targets the pointer follows at once,
// and 4 + 84 more bytes make 124. On 64-bit targets it is aligned to 40, the members end at 132,
// and padding to a multiple of 8 gives 136.
struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  union {
    LONG lPitch;
    DWORD dwLinearSize;
  };
  union {
    DWORD dwBackBufferCount;
    DWORD dwDepth;
  };
  // A display mode's refresh rate and a texture's mipmap count share this slot; DDSD_REFRESHRATE
  // in dwFlags says that it is the rate.
  union {
    DWORD dwMipMapCount;
    DWORD dwRefreshRate;
    DWORD dwSrcVBHandle;
  };
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  LPVOID lpSurface;
  union {
    DDCOLORKEY ddckCKDestOverlay;
    DWORD dwEmptyFaceColor;
  };
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  union {
    DDPIXELFORMAT ddpfPixelFormat;
    DWORD dwFVF;
  };
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
};
typedef DDSURFACEDESC2* LPDDSURFACEDESC2;

// The DirectX 7 capability block.
struct DDCAPS {
  // Set to sizeof(DDCAPS) before GetCaps, which tells versions of the structure apart by it. The
  // whole is 95 DWORDs, hence 380 bytes.
  DWORD dwSize;
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCKeyCaps;
  DWORD dwFXCaps;
  DWORD dwFXAlphaCaps;
  DWORD dwPalCaps;
  DWORD dwSVCaps;
  DWORD dwAlphaBltConstBitDepths;
  DWORD dwAlphaBltPixelBitDepths;
  DWORD dwAlphaBltSurfaceBitDepths;
  DWORD dwAlphaOverlayConstBitDepths;
  DWORD dwAlphaOverlayPixelBitDepths;
  DWORD dwAlphaOverlaySurfaceBitDepths;
  DWORD dwZBufferBitDepths;
  DWORD dwVidMemTotal;
  DWORD dwVidMemFree;
  DWORD dwMaxVisibleOverlays;
  DWORD dwCurrVisibleOverlays;
  DWORD dwNumFourCCCodes;
  DWORD dwAlignBoundarySrc;
  DWORD dwAlignSizeSrc;
  DWORD dwAlignBoundaryDest;
  DWORD dwAlignSizeDest;
  DWORD dwAlignStrideAlign;
  // One bit for each of the 256 raster operations: code 0xCC (204), the plain copy, is bit 12 of
  // element 6. The other Rops arrays are laid out alike.
  DWORD dwRops[8];
  DDSCAPS ddsOldCaps;
  DWORD dwMinOverlayStretch;
  DWORD dwMaxOverlayStretch;
  DWORD dwMinLiveVideoStretch;
  DWORD dwMaxLiveVideoStretch;
  DWORD dwMinHwCodecStretch;
  DWORD dwMaxHwCodecStretch;
  DWORD dwReserved1;
  DWORD dwReserved2;
  DWORD dwReserved3;
  DWORD dwSVBCaps;
  DWORD dwSVBCKeyCaps;
  DWORD dwSVBFXCaps;
  DWORD dwSVBRops[8];
  DWORD dwVSBCaps;
  DWORD dwVSBCKeyCaps;
  DWORD dwVSBFXCaps;
  DWORD dwVSBRops[8];
  DWORD dwSSBCaps;
  DWORD dwSSBCKeyCaps;
  DWORD dwSSBFXCaps;
  DWORD dwSSBRops[8];
  DWORD dwMaxVideoPorts;
  DWORD dwCurrVideoPorts;
  DWORD dwSVBCaps2;
  DWORD dwNLVBCaps;
  DWORD dwNLVBCaps2;
  DWORD dwNLVBCKeyCaps;
  DWORD dwNLVBFXCaps;
  DWORD dwNLVBRops[8];
  // The full capabilities, 16 bytes, stand at the end, while ddsOldCaps keeps the place of the
  // older single DWORD.
  DDSCAPS2 ddsCaps;
};
typedef DDCAPS* LPDDCAPS;

// Counts the terminating null, so a text holds at most 511 characters.
#define MAX_DDDEVICEID_STRING 512

struct DDDEVICEIDENTIFIER2 {
  char szDriver[MAX_DDDEVICEID_STRING];
  char szDescription[MAX_DDDEVICEID_STRING];
  // Four 16-bit numbers, highest first: a HighPart of 0x0004000E begins version 4.14.
  LARGE_INTEGER liDriverVersion;
  DWORD dwVendorId;
  DWORD dwDeviceId;
  DWORD dwSubSysId;
  DWORD dwRevision;
  GUID guidDeviceIdentifier;
  DWORD dwWHQLLevel;
};
typedef DDDEVICEIDENTIFIER2* LPDDDEVICEIDENTIFIER2;

static_assert(sizeof(DDPIXELFORMAT) == 32, "DDPIXELFORMAT is stored in the cache at 32 bytes");
static_assert(sizeof(DDCAPS) == 380, "DDCAPS is stored in the cache at 380 bytes");
// The pointer inside makes this size depend on the target, so both values are checked; the two
// structures above hold none and have one size everywhere.
static_assert(sizeof(DDSURFACEDESC2) == (sizeof(void*) == 8 ? 136 : 124),
              "DDSURFACEDESC2 has the platform's layout");

// It declares no operation beyond IUnknown's: a holder can pass it to SetPalette and release it.
struct IDirectDrawPalette : IUnknown {
 protected:
  ~IDirectDrawPalette() = default;
};
typedef IDirectDrawPalette* LPDIRECTDRAWPALETTE;

struct IDirectDrawSurface7 : IUnknown {
  // The caller sets dwSize in the description first, as DirectDraw requires.
  virtual HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2 description) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE palette) = 0;

 protected:
  ~IDirectDrawSurface7() = default;
};
typedef IDirectDrawSurface7* LPDIRECTDRAWSURFACE7;

typedef HRESULT(CALLBACK* LPDDENUMMODESCALLBACK2)(LPDDSURFACEDESC2, LPVOID);
// The GUID pointer is null for the primary display driver, so it must be tested before it is
// copied.
typedef BOOL(CALLBACK* LPDDENUMCALLBACKEXA)(GUID*, LPSTR, LPSTR, LPVOID, HMONITOR);

struct IDirectDraw7 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreatePalette(DWORD flags, LPPALETTEENTRY entries,
                                                  LPDIRECTDRAWPALETTE* palette,
                                                  IUnknown* outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 description,
                                                  LPDIRECTDRAWSURFACE7* surface,
                                                  IUnknown* outer) = 0;
  // Here the context comes before the callback, the reverse of IDirect3D7's enumerations.
  virtual HRESULT STDMETHODCALLTYPE EnumDisplayModes(DWORD flags, LPDDSURFACEDESC2 surfaceDesc,
                                                     LPVOID context,
                                                     LPDDENUMMODESCALLBACK2 callback) = 0;
  // The first block describes the hardware driver, the second the software emulation.
  virtual HRESULT STDMETHODCALLTYPE GetCaps(LPDDCAPS driverCaps, LPDDCAPS helCaps) = 0;
  // Comes before CreateSurface; SetDisplayMode also depends on the level set here.
  virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 identifier,
                                                        DWORD flags) = 0;
  // A refreshRate of 0 leaves the rate to the driver.
  virtual HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel,
                                                   DWORD refreshRate, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE RestoreDisplayMode() = 0;

 protected:
  ~IDirectDraw7() = default;
};
typedef IDirectDraw7* LPDIRECTDRAW7;

// The GUIDs its callback receives are what DirectDrawCreateEx takes as driverGuid.
HRESULT WINAPI DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context,
                                      DWORD flags);
// The result is an untyped pointer, so the interface named by iid, IID_IDirectDraw7, must agree
// with the type the caller casts it to.
HRESULT WINAPI DirectDrawCreateEx(GUID* driverGuid, LPVOID* directDraw, REFIID iid,
                                  IUnknown* outer);

extern const GUID IID_IDirectDraw7;

#endif  // PLATFORM_LINUX_DIRECTDRAW_H_
