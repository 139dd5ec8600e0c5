// Direct3D 7 declarations for the Linux build: the subset the system uses.
//
// D3DDEVICEDESC7 keeps the platform's member names, order and size (236
// bytes). The operations are provided by the simulated machine (platform/sim).
#ifndef PLATFORM_LINUX_DIRECT3D_H_
#define PLATFORM_LINUX_DIRECT3D_H_

#include "directdraw.h"
#include "win32_types.h"

#define D3D_OK S_OK
// The top bit of 0x88760789 is set, which marks an HRESULT as a failure; the low 16 bits, 0x789,
// are the code 1929 within the facility 0x876.
#define D3DERR_INVALID_DEVICE D3DU_HRESULT(0x88760789u)

// Direct3D callbacks answer with DirectDraw's own values: 0 ends the enumeration, 1 goes on.
#define D3DENUMRET_CANCEL DDENUMRET_CANCEL
#define D3DENUMRET_OK DDENUMRET_OK

typedef float D3DVALUE;

// Fourteen DWORDs, 56 bytes. D3DDEVICEDESC7 holds two of these, so one member more here would move
// whatever follows them by 8 bytes.
struct D3DPRIMCAPS {
  DWORD dwSize;
  DWORD dwMiscCaps;
  DWORD dwRasterCaps;
  DWORD dwZCmpCaps;
  DWORD dwSrcBlendCaps;
  DWORD dwDestBlendCaps;
  DWORD dwAlphaCmpCaps;
  DWORD dwShadeCaps;
  DWORD dwTextureCaps;
  DWORD dwTextureFilterCaps;
  DWORD dwTextureBlendCaps;
  DWORD dwTextureAddressCaps;
  DWORD dwStippleWidth;
  DWORD dwStippleHeight;
};

// The 236 bytes add up without padding: 4 for dwDevCaps, 112 for the two capability blocks, 36 for
// nine DWORDs, 20 for five floats, 12, 4 for a pair of WORDs, 8, 16 for the GUID, 4 for another
// pair, and 20. There is no dwSize for a callee to check.
struct D3DDEVICEDESC7 {
  DWORD dwDevCaps;
  D3DPRIMCAPS dpcLineCaps;
  D3DPRIMCAPS dpcTriCaps;
  DWORD dwDeviceRenderBitDepth;
  DWORD dwDeviceZBufferBitDepth;
  DWORD dwMinTextureWidth;
  DWORD dwMinTextureHeight;
  DWORD dwMaxTextureWidth;
  DWORD dwMaxTextureHeight;
  DWORD dwMaxTextureRepeat;
  DWORD dwMaxTextureAspectRatio;
  DWORD dwMaxAnisotropy;
  D3DVALUE dvGuardBandLeft;
  D3DVALUE dvGuardBandTop;
  D3DVALUE dvGuardBandRight;
  D3DVALUE dvGuardBandBottom;
  D3DVALUE dvExtentsAdjust;
  DWORD dwStencilCaps;
  DWORD dwFVFCaps;
  DWORD dwTextureOpCaps;
  // WORDs come in pairs here, so each pair fills one DWORD and the next member stays aligned.
  WORD wMaxTextureBlendStages;
  WORD wMaxSimultaneousTextures;
  DWORD dwMaxActiveLights;
  D3DVALUE dvMaxVertexW;
  GUID deviceGUID;
  WORD wMaxUserClipPlanes;
  WORD wMaxVertexBlendMatrices;
  DWORD dwVertexProcessingCaps;
  DWORD dwReserved1;
  DWORD dwReserved2;
  DWORD dwReserved3;
  DWORD dwReserved4;
};
typedef D3DDEVICEDESC7* LPD3DDEVICEDESC7;

// A changed layout stops the build here instead of misreading records already stored.
static_assert(sizeof(D3DDEVICEDESC7) == 236, "D3DDEVICEDESC7 is stored in the cache at 236 bytes");

typedef HRESULT(CALLBACK* LPD3DENUMDEVICESCALLBACK7)(char* description, char* name,
                                                     D3DDEVICEDESC7* desc, void* context);
typedef HRESULT(CALLBACK* LPD3DENUMPIXELFORMATSCALLBACK)(DDPIXELFORMAT* format, void* context);

struct IDirect3DDevice7 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetCaps(LPD3DDEVICEDESC7 desc) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback,
                                                       LPVOID context) = 0;

 protected:
  // Protected, so that delete through an interface pointer does not compile; a holder gives the
  // object up by IUnknown's Release.
  ~IDirect3DDevice7() = default;
};
typedef IDirect3DDevice7* LPDIRECT3DDEVICE7;

struct IDirect3D7 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback,
                                                LPVOID context) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateDevice(REFCLSID deviceType,
                                                 LPDIRECTDRAWSURFACE7 surface,
                                                 LPDIRECT3DDEVICE7* device) = 0;
  // The SDK declares CreateVertexBuffer before this method, so this interface matches the SDK in
  // source but not in vtable slots.
  virtual HRESULT STDMETHODCALLTYPE EnumZBufferFormats(REFCLSID deviceType,
                                                       LPD3DENUMPIXELFORMATSCALLBACK callback,
                                                       LPVOID context) = 0;

 protected:
  ~IDirect3D7() = default;
};
typedef IDirect3D7* LPDIRECT3D7;

extern const GUID IID_IDirect3D7;
// These device type GUIDs are what CreateDevice and EnumZBufferFormats take as deviceType, while
// IID_IDirect3D7 names an interface.
extern const GUID IID_IDirect3DHALDevice;
extern const GUID IID_IDirect3DTnLHalDevice;
extern const GUID IID_IDirect3DRGBDevice;
extern const GUID IID_IDirect3DRefDevice;
extern const GUID IID_IDirect3DNullDevice;

#endif  // PLATFORM_LINUX_DIRECT3D_H_
