/*
 * Makes the bare platform calls that the start-up figures are compared with, each under a
 * CallTimer, and counts in a Census what they find. MeasureFloor walks drivers, modes and Direct3D
 * devices through nested callbacks and holds the interfaces until the walk is over.
 * MeasureSoftwareRasterizers takes an earlier census to learn which rasterizers exist, then tries
 * each one's formats as render targets. The remaining functions prepare and time the mapping of a
 * 4 KiB file.
 */
#include "bench/startup_figures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "enum/d3dx.h"
#include "hel/probe_surface.h"
#include "hel/surface_format_probe.h"

namespace startup_bench {

// This array and the titles below are indexed by the same figure number, so an entry added or
// moved in one must be added or moved in the other.
const char* const kFigureNames[kFigureCount] = {"floor", "layer_calls", "cold", "warm", "swprobe", "filemap"};
const char* const kFigureTitles[kFigureCount] = {"floor: bare driver, mode and device enumeration",
                                                 "floor + the layer's 2nd SetCooperativeLevel",
                                                 "cold build (no d3dx.dat)",
                                                 "warm build (d3dx.dat present)",
                                                 "software rasterizer measurement, bare",
                                                 "open + map + unmap + close, 4 KiB file"};

#ifndef _WIN32
const char* const kSimOperations[kSimOperationCount] = {
    "DirectDrawEnumerateExA", "DirectDrawCreateEx", "SetCooperativeLevel", "GetDeviceIdentifier",
    "EnumDisplayModes",       "QueryInterface",     "EnumDevices",         "GetCaps",
    "CreateSurface",          "GetSurfaceDesc",     "CreatePalette",       "SetPalette",
    "CreateDevice",           "EnumZBufferFormats", "GetDeviceCaps",       "EnumTextureFormats"};
#endif

std::vector<double> Seconds(const std::vector<Sample>& samples) {
  std::vector<double> values;
  for (const Sample& sample : samples) values.push_back(sample.seconds);
  return values;
}

namespace {

// Takes the pointer by reference to clear it, so a second call does nothing. A null pointer
// returns before the timer starts and charges no time to kRelease.
template <class TInterface>
void Release(TInterface*& object) {
  if (object == nullptr) return;
  CallTimer timer(kRelease);
  object->Release();
  object = nullptr;
}

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Owns one reference to each interface, given back by MeasureFloor. direct3D stays null when the
// driver has no IDirect3D7.
struct Adapter {
  GUID identifier;
  HMONITOR monitor;
  IDirectDraw7* directDraw;
  IDirect3D7* direct3D;
};

struct FloorRun {
  Census* census;
  bool asTheLayerDoes;  // with the layer's second SetCooperativeLevel
  std::vector<Adapter> adapters;
};

HRESULT WINAPI CountModeCallback(LPDDSURFACEDESC2 /*surfaceDesc*/, LPVOID context) {
  // Because the enumeration asks for refresh rates, one resolution and depth at 60 and at 75 Hz
  // counts as two modes.
  ++static_cast<FloorRun*>(context)->census->modes;
  return DDENUMRET_OK;
}

HRESULT CALLBACK NoteDeviceCallback(LPSTR /*description*/, LPSTR /*name*/, LPD3DDEVICEDESC7 deviceDesc,
                                    LPVOID context) {
  Census* census = static_cast<FloorRun*>(context)->census;
  ++census->d3dDevices;
  if (deviceDesc != nullptr) {
    // The flags gather over all adapters: once one adapter reports a rasterizer, a later adapter
    // without it does not clear the flag.
    census->rgb |= SameGuid(deviceDesc->deviceGUID, IID_IDirect3DRGBDevice);
    census->ref |= SameGuid(deviceDesc->deviceGUID, IID_IDirect3DRefDevice);
    census->null |= SameGuid(deviceDesc->deviceGUID, IID_IDirect3DNullDevice);
  }
  return DDENUMRET_OK;
}

// Returns TRUE on every path, since FALSE would end the enumeration at the first driver that
// fails. Such a driver still counts in reports, but not in adapters.
BOOL WINAPI FloorDriverCallback(GUID* driverGuid, LPSTR /*description*/, LPSTR /*name*/, LPVOID context,
                                HMONITOR monitor) {
  FloorRun* run = static_cast<FloorRun*>(context);
  ++run->census->reports;
  IDirectDraw7* directDraw = nullptr;
  {
    CallTimer timer(kCreateDirectDraw);
    if (FAILED(DirectDrawCreateEx(driverGuid, reinterpret_cast<void**>(&directDraw), IID_IDirectDraw7,
                                  nullptr))) {
      return TRUE;
    }
  }
  {
    CallTimer timer(kSetCooperativeLevel);
    directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  }
  DDDEVICEIDENTIFIER2 identifier;
  std::memset(&identifier, 0, sizeof(identifier));
  HRESULT result;
  {
    CallTimer timer(kGetDeviceIdentifier);
    result = directDraw->GetDeviceIdentifier(&identifier, 0);
  }
  // A later report of an adapter already listed without a monitor adds no
  // modes and no devices: that adapter's enumeration is done once.
  const bool repeat = std::any_of(run->adapters.begin(), run->adapters.end(), [&](const Adapter& a) {
    // Only an entry listed with a null monitor hides later ones. A primary display reported first
    // without a monitor and again with one is counted once, while two reports with the same
    // identifier that both carry monitors are both kept.
    return a.monitor == nullptr && SameGuid(a.identifier, identifier.guidDeviceIdentifier);
  });
  if (FAILED(result) || repeat) {
    // The object is not in run->adapters yet, so the clean-up in MeasureFloor would not reach it.
    Release(directDraw);
    return TRUE;
  }
  ++run->census->adapters;
  run->adapters.push_back({identifier.guidDeviceIdentifier, monitor, directDraw, nullptr});
  // This reference holds only while the vector does not grow. The mode and device callbacks below
  // touch nothing but the census, so it stays good to the end of the function.
  Adapter& adapter = run->adapters.back();
  {
    CallTimer timer(kEnumDisplayModes);
    directDraw->EnumDisplayModes(DDEDM_REFRESHRATES, nullptr, run, CountModeCallback);
  }
  if (run->asTheLayerDoes) {
    CallTimer timer(kRepeatCooperativeLevel);
    directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  }
  {
    CallTimer timer(kQueryDirect3D);
    if (FAILED(directDraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&adapter.direct3D)))) {
      // The adapter stays listed with its modes counted and no devices; its DirectDraw object is
      // released with the others.
      adapter.direct3D = nullptr;
      return TRUE;
    }
  }
  CallTimer timer(kEnumDevices);
  adapter.direct3D->EnumDevices(NoteDeviceCallback, run);
  return TRUE;
}

// Borrows everything it points to; the interfaces belong to MeasureSoftwareRasterizers, which
// outlives the enumerations using this context.
struct ProbeRun {
  Census* census;
  IDirectDraw7* directDraw;
  IDirect3D7* direct3D;
  const GUID* deviceGuid;
};

// The colour formats whose rendering is tried; the palettised and the 8-bit
// one only on the RGB rasterizer.
bool IsTriedAsTarget(int32_t code, const GUID& deviceGuid) {
  // A format refused here still counts in formats but not in surfaceTests. FORMAT_P8, for example,
  // is tried on the RGB rasterizer and only counted on the reference one.
  switch (code) {
    case FORMAT_R8G8B8:
    case FORMAT_A8R8G8B8:
    case FORMAT_X8R8G8B8:
    case FORMAT_R5G6B5:
    case FORMAT_X1R5G5B5:
    case FORMAT_A1R5G5B5:
    case FORMAT_X4R4G4B4:
    case FORMAT_A4R4G4B4:
      return true;
    case FORMAT_P8:
    case FORMAT_R3G3B2:
      return !SameGuid(deviceGuid, IID_IDirect3DRefDevice) && !SameGuid(deviceGuid, IID_IDirect3DNullDevice);
    default:
      return false;
  }
}

// Serves both the depth-buffer and the texture enumeration. Each step runs only if the one before
// it succeeded, and a failure ends the trial of this format, not the enumeration.
HRESULT CALLBACK ProbeFormatCallback(LPDDPIXELFORMAT pixelFormat, LPVOID context) {
  ProbeRun* run = static_cast<ProbeRun*>(context);
  ++run->census->formats;
  if (pixelFormat == nullptr || !IsTriedAsTarget(LookupSurfaceFormat(pixelFormat), *run->deviceGuid)) {
    return DDENUMRET_OK;
  }
  ++run->census->surfaceTests;
  DDSURFACEDESC2 description =
      DescribeProbeSurface(*pixelFormat, DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY);
  IDirectDrawSurface7* surface = nullptr;
  IDirectDrawPalette* palette = nullptr;
  IDirect3DDevice7* device = nullptr;
  bool ready;
  {
    CallTimer timer(kCreateSurface);
    ready = SUCCEEDED(run->directDraw->CreateSurface(&description, &surface, nullptr));
  }
  if (ready) {
    CallTimer timer(kGetSurfaceDesc);
    // Overwrites the requested description with that of the surface created, so the palette test
    // below goes by the format it really has.
    ready = SUCCEEDED(surface->GetSurfaceDesc(&description));
  }
  if (ready && (description.dwFlags & DDSD_PIXELFORMAT) != 0 &&
      (description.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8) != 0) {
    CallTimer timer(kCreatePalette);
    PALETTEENTRY entries[256];
    std::memset(entries, 0, sizeof(entries));
    // If SetPalette fails, the palette already exists and is released below with the rest.
    ready = SUCCEEDED(run->directDraw->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr)) &&
            SUCCEEDED(surface->SetPalette(palette));
  }
  if (ready) {
    CallTimer timer(kCreateDevice);
    // Creating a device on the surface is the whole test of whether the format can be rendered to;
    // nothing is drawn.
    if (SUCCEEDED(run->direct3D->CreateDevice(*run->deviceGuid, surface, &device))) {
      ++run->census->renderable;
    } else {
      device = nullptr;
    }
  }
  // The device goes first because it renders to the surface, and the surface before the palette
  // attached to it. Steps that were not reached left null pointers, which Release skips.
  Release(device);
  Release(surface);
  Release(palette);
  return DDENUMRET_OK;
}

}  // namespace

// The driver enumeration is charged only what its nested timers do not claim. The interfaces are
// released after that timer has closed, so their release is no part of the enumeration's time.
void MeasureFloor(Census* census, bool asTheLayerDoes) {
  FloorRun run{census, asTheLayerDoes, {}};
  {
    CallTimer timer(kEnumerateDrivers);
    DirectDrawEnumerateExA(
        FloorDriverCallback, &run,
        DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_DETACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES);
  }
  for (Adapter& adapter : run.adapters) {
    Release(adapter.direct3D);
    Release(adapter.directDraw);
  }
}

// Once ok turns false, the later steps are skipped and control falls through to the releases at
// the end. With no rasterizer offered, the set-up alone decides the result.
bool MeasureSoftwareRasterizers(Census* census, const Census& offered) {
  IDirectDraw7* directDraw = nullptr;
  IDirect3D7* direct3D = nullptr;
  IDirectDrawSurface7* surface = nullptr;
  bool ok;
  {
    CallTimer timer(kCreateDirectDraw);
    ok = SUCCEEDED(
        DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&directDraw), IID_IDirectDraw7, nullptr));
    if (!ok) directDraw = nullptr;
  }
  if (ok) {
    CallTimer timer(kSetCooperativeLevel);
    ok = SUCCEEDED(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL));
  }
  if (ok) {
    CallTimer timer(kQueryDirect3D);
    ok = SUCCEEDED(directDraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D)));
    if (!ok) direct3D = nullptr;
  }
  if (ok) {
    // Built before the timer starts, so that only CreateSurface is charged.
    DDSURFACEDESC2 description = DescribeRasterizerProbeSurface();
    CallTimer timer(kCreateSurface);
    ok = SUCCEEDED(directDraw->CreateSurface(&description, &surface, nullptr));
    if (!ok) surface = nullptr;
  }
  if (ok) {
    DDCAPS helCaps;
    std::memset(&helCaps, 0, sizeof(helCaps));
    // DirectDraw requires the size to be set before GetCaps. The capabilities themselves are not
    // used; the call is made for its time and its result.
    helCaps.dwSize = sizeof(helCaps);
    CallTimer timer(kGetEmulationCaps);
    ok = SUCCEEDED(directDraw->GetCaps(nullptr, &helCaps));
  }
  const struct {
    bool offered;
    const GUID* guid;
  } rasterizers[] = {{offered.rgb, &IID_IDirect3DRGBDevice},
                     {offered.ref, &IID_IDirect3DRefDevice},
                     {offered.null, &IID_IDirect3DNullDevice}};
  for (const auto& rasterizer : rasterizers) {
    if (!ok || !rasterizer.offered) continue;
    IDirect3DDevice7* device = nullptr;
    {
      CallTimer timer(kCreateDevice);
      // A rasterizer that cannot be created is passed over without making the result false, unlike
      // a failure in the steps that follow.
      if (FAILED(direct3D->CreateDevice(*rasterizer.guid, surface, &device))) continue;
    }
    ProbeRun run{census, directDraw, direct3D, rasterizer.guid};
    D3DDEVICEDESC7 caps;
    std::memset(&caps, 0, sizeof(caps));
    {
      CallTimer timer(kGetDeviceCaps);
      ok = SUCCEEDED(device->GetCaps(&caps));
    }
    if (ok) {
      CallTimer timer(kEnumZBufferFormats);
      // The callback adds depth formats to the same formats count as the texture formats
      // enumerated next.
      ok = SUCCEEDED(direct3D->EnumZBufferFormats(*rasterizer.guid, ProbeFormatCallback, &run));
    }
    if (ok) {
      CallTimer timer(kEnumTextureFormats);
      ok = SUCCEEDED(device->EnumTextureFormats(ProbeFormatCallback, &run));
    }
    // Runs even when a step above failed, and before the next rasterizer creates its device on the
    // same surface.
    Release(device);
  }
  Release(direct3D);
  Release(surface);
  Release(directDraw);
  return ok;
}

// Adds a separator only where one is needed: "/tmp/x" and "/tmp/x/" both lead to
// "/tmp/x/d3dx.dat". An empty directory gives the bare name, which is relative to the current
// directory.
std::string InWindowsDirectory(const std::string& directory, const char* name) {
#ifdef _WIN32
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  std::string path = directory;
  if (!path.empty() && path.back() != separator) path += separator;
  return path + name;
}

// An empty file gives true with no bytes, while one that cannot be opened gives false. Earlier
// contents of *bytes are dropped in both cases.
bool ReadWhole(const std::string& path, std::vector<char>* bytes) {
  bytes->clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    bytes->insert(bytes->end(), buffer, buffer + got);
  }
  std::fclose(file);
  return true;
}

bool CreateFourKiBFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::vector<unsigned char> bytes(4096, 0);
  // OpenAndMapOnce looks for this same value in the first byte, so the two must change together.
  bytes[0] = 0x44;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the expression so that the file is closed even after a short write. It
  // also reports buffered data that could not be written out.
  return std::fclose(file) == 0 && ok;
}

bool OpenAndMapOnce(const std::string& path) {
  HANDLE file;
  {
    CallTimer timer(kOpenFile);
    // Share mode 0 makes the open fail while another handle to the file is open. OPEN_ALWAYS
    // creates a missing file, but its size of 0 then fails the check below.
    file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD sizeHigh = 0;
    if (GetFileSize(file, &sizeHigh) != 4096) {
      CloseHandle(file);
      return false;
    }
  }
  HANDLE mapping;
  const volatile unsigned char* view;
  {
    CallTimer timer(kMapFile);
    mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    view = mapping != nullptr
               ? static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 4096))
               : nullptr;
  }
  // The first byte read brings the page in, as the cache's header check does.
  const bool ok = view != nullptr && view[0] == 0x44;
  // Starts after the first byte has been read, so the cost of bringing the page in is charged to
  // neither the mapping nor the closing. The byte had to be read by now, as the view is gone after
  // the unmapping.
  CallTimer timer(kUnmapAndClose);
  if (view != nullptr) UnmapViewOfFile(const_cast<unsigned char*>(view));
  if (mapping != nullptr) CloseHandle(mapping);
  CloseHandle(file);
  return ok;
}

}  // namespace startup_bench
