// What a start of the enumeration layer costs, against the platform work no
// start can avoid, timed in one process with the platform's own clock:
//
//   floor      the DirectDraw driver, mode and Direct3D device enumeration
//              of every start, made with bare platform calls and kept in no
//              list: what any layer on this platform must pay. A later
//              report of an adapter already enumerated is opened and
//              identified, as the layer must, but not enumerated again.
//   layer_calls  the floor plus the one platform call the layer's start
//              makes beyond it, a second SetCooperativeLevel per adapter
//              after its modes: the layer's platform work, made bare
//   cold       D3DXInitialize, D3DXQueryDeviceCount, D3DXUninitialize with
//              no d3dx.dat: the software rasterizers are measured and stored
//   warm       the same with d3dx.dat present: nothing is measured
//   swprobe    the software rasterizer measurement that the cache saves,
//              made with bare platform calls
//   filemap    opening, mapping, unmapping and closing a 4 KiB file
//
// Every figure is the median over rounds after a warm-up round; the rounds
// interleave the figures, in a rotating order, so that a burst of load on
// the machine spreads over all of them instead of one. The warm-up round's
// figures are reported too: they are what a fresh process pays.
//
// Built for Windows it measures the real platform (under Wine here); built
// natively it measures the simulated machine, and then also counts the
// platform calls of each figure, which shows that a warm build makes
// exactly the platform calls of layer_calls.
//
//   wine_startup_bench [--rounds N] [--file-cycles N] [--fresh FIGURE]
//                      [--machine FILE] [--windows-dir DIR]   (native only)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "enum/d3dx.h"
#include "hel/probe_surface.h"
#include "hel/surface_format_probe.h"

#ifdef _WIN32
#define D3DU_PLATFORM_NAME "windows"
#else
#include <chrono>

#include "platform/linux/host_settings.h"
#include "platform/sim/sim_control.h"
#define D3DU_PLATFORM_NAME "simulated machine"
#endif

namespace {

// ---------------------------------------------------------------- clock

#ifdef _WIN32
double Now() {
  static const double period = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1.0 / static_cast<double>(frequency.QuadPart);
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * period;
}
#else
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
#endif

// The platform calls whose time the breakdowns give. A call's time is its
// own: the time of calls nested in it (inside its callbacks) is not in it.
enum Call {
  kEnumerateDrivers,
  kCreateDirectDraw,
  kSetCooperativeLevel,
  kGetDeviceIdentifier,
  kEnumDisplayModes,
  kQueryDirect3D,
  kEnumDevices,
  kCreateSurface,
  kGetSurfaceDesc,
  kGetEmulationCaps,
  kCreatePalette,
  kCreateDevice,
  kGetDeviceCaps,
  kEnumZBufferFormats,
  kEnumTextureFormats,
  kRelease,
  kOpenFile,
  kMapFile,
  kUnmapAndClose,
  // Not part of the floor: the layer sets the cooperative level of each
  // new adapter's DirectDraw object a second time, after its modes.
  kRepeatCooperativeLevel,
  kCallCount
};

const char* const kCallNames[kCallCount] = {"DirectDrawEnumerateExA",
                                            "DirectDrawCreateEx",
                                            "SetCooperativeLevel",
                                            "GetDeviceIdentifier",
                                            "EnumDisplayModes",
                                            "QueryInterface",
                                            "EnumDevices",
                                            "CreateSurface",
                                            "GetSurfaceDesc",
                                            "GetCaps (emulation)",
                                            "CreatePalette+SetPalette",
                                            "CreateDevice",
                                            "GetCaps (device)",
                                            "EnumZBufferFormats",
                                            "EnumTextureFormats",
                                            "Release",
                                            "CreateFileA+GetFileSize",
                                            "CreateFileMappingA+MapViewOfFile",
                                            "UnmapViewOfFile+CloseHandle",
                                            "SetCooperativeLevel again (layer's order)"};

struct Breakdown {
  double seconds[kCallCount] = {};
};

Breakdown* g_breakdown = nullptr;  // the run being timed; none outside one
double g_nestedSeconds = 0;        // time of the calls nested in the open one

// Charges the time of one platform call, less its nested calls, to `call`.
class CallTimer {
 public:
  explicit CallTimer(Call call) : call(call), start(Now()), outerNested(g_nestedSeconds) {
    g_nestedSeconds = 0;
  }
  ~CallTimer() {
    const double elapsed = Now() - start;
    if (g_breakdown != nullptr) g_breakdown->seconds[call] += elapsed - g_nestedSeconds;
    g_nestedSeconds = outerNested + elapsed;
  }
  CallTimer(const CallTimer&) = delete;
  CallTimer& operator=(const CallTimer&) = delete;

 private:
  Call call;
  double start;
  double outerNested;
};

template <class TInterface>
void Release(TInterface*& object) {
  if (object == nullptr) return;
  CallTimer timer(kRelease);
  object->Release();
  object = nullptr;
}

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// What one run found; the same every run, or the machine changed under us.
struct Census {
  unsigned reports = 0;   // DirectDraw driver reports
  unsigned adapters = 0;  // of them, adapters not reported before
  unsigned modes = 0;     // (mode, refresh rate) reports
  unsigned d3dDevices = 0;
  unsigned formats = 0;       // depth and texture formats of the rasterizers
  unsigned surfaceTests = 0;  // formats tried as render targets
  unsigned renderable = 0;
  bool rgb = false, ref = false, null = false;
  DWORD layerDevices = 0;
};

// ---------------------------------------------------------------- floor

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
  ++static_cast<FloorRun*>(context)->census->modes;
  return DDENUMRET_OK;
}

HRESULT CALLBACK NoteDeviceCallback(LPSTR /*description*/, LPSTR /*name*/, LPD3DDEVICEDESC7 deviceDesc,
                                    LPVOID context) {
  Census* census = static_cast<FloorRun*>(context)->census;
  ++census->d3dDevices;
  if (deviceDesc != nullptr) {
    census->rgb |= SameGuid(deviceDesc->deviceGUID, IID_IDirect3DRGBDevice);
    census->ref |= SameGuid(deviceDesc->deviceGUID, IID_IDirect3DRefDevice);
    census->null |= SameGuid(deviceDesc->deviceGUID, IID_IDirect3DNullDevice);
  }
  return DDENUMRET_OK;
}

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
    return a.monitor == nullptr && SameGuid(a.identifier, identifier.guidDeviceIdentifier);
  });
  if (FAILED(result) || repeat) {
    Release(directDraw);
    return TRUE;
  }
  ++run->census->adapters;
  run->adapters.push_back({identifier.guidDeviceIdentifier, monitor, directDraw, nullptr});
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
      adapter.direct3D = nullptr;
      return TRUE;
    }
  }
  CallTimer timer(kEnumDevices);
  adapter.direct3D->EnumDevices(NoteDeviceCallback, run);
  return TRUE;
}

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

// ---------------------------------------------------------------- software rasterizers

struct ProbeRun {
  Census* census;
  IDirectDraw7* directDraw;
  IDirect3D7* direct3D;
  const GUID* deviceGuid;
};

// The colour formats whose rendering is tried; the palettised and the 8-bit
// one only on the RGB rasterizer.
bool IsTriedAsTarget(int32_t code, const GUID& deviceGuid) {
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
    ready = SUCCEEDED(surface->GetSurfaceDesc(&description));
  }
  if (ready && (description.dwFlags & DDSD_PIXELFORMAT) != 0 &&
      (description.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8) != 0) {
    CallTimer timer(kCreatePalette);
    PALETTEENTRY entries[256];
    std::memset(entries, 0, sizeof(entries));
    ready = SUCCEEDED(run->directDraw->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr)) &&
            SUCCEEDED(surface->SetPalette(palette));
  }
  if (ready) {
    CallTimer timer(kCreateDevice);
    if (SUCCEEDED(run->direct3D->CreateDevice(*run->deviceGuid, surface, &device))) {
      ++run->census->renderable;
    } else {
      device = nullptr;
    }
  }
  Release(device);
  Release(surface);
  Release(palette);
  return DDENUMRET_OK;
}

// Returns false when a call that the layer could not do without failed.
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
    DDSURFACEDESC2 description = DescribeRasterizerProbeSurface();
    CallTimer timer(kCreateSurface);
    ok = SUCCEEDED(directDraw->CreateSurface(&description, &surface, nullptr));
    if (!ok) surface = nullptr;
  }
  if (ok) {
    DDCAPS helCaps;
    std::memset(&helCaps, 0, sizeof(helCaps));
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
      ok = SUCCEEDED(direct3D->EnumZBufferFormats(*rasterizer.guid, ProbeFormatCallback, &run));
    }
    if (ok) {
      CallTimer timer(kEnumTextureFormats);
      ok = SUCCEEDED(device->EnumTextureFormats(ProbeFormatCallback, &run));
    }
    Release(device);
  }
  Release(direct3D);
  Release(surface);
  Release(directDraw);
  return ok;
}

// ---------------------------------------------------------------- files

std::string g_windowsDirectory;

std::string InWindowsDirectory(const char* name) {
#ifdef _WIN32
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  std::string path = g_windowsDirectory;
  if (!path.empty() && path.back() != separator) path += separator;
  return path + name;
}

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

// One open, map, unmap and close of a 4 KiB file, the way the cache opens
// d3dx.dat: exclusively, read-write, all of it.
bool OpenAndMapOnce(const std::string& path) {
  HANDLE file;
  {
    CallTimer timer(kOpenFile);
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
  CallTimer timer(kUnmapAndClose);
  if (view != nullptr) UnmapViewOfFile(const_cast<unsigned char*>(view));
  if (mapping != nullptr) CloseHandle(mapping);
  CloseHandle(file);
  return ok;
}

bool CreateFourKiBFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::vector<unsigned char> bytes(4096, 0);
  bytes[0] = 0x44;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// ---------------------------------------------------------------- the figures

enum Figure { kFloor, kLayerCalls, kCold, kWarm, kSoftware, kFileMap, kFigureCount };
const char* const kFigureNames[kFigureCount] = {"floor", "layer_calls", "cold", "warm", "swprobe", "filemap"};
const char* const kFigureTitles[kFigureCount] = {"floor: bare driver, mode and device enumeration",
                                                 "floor + the layer's 2nd SetCooperativeLevel",
                                                 "cold build (no d3dx.dat)",
                                                 "warm build (d3dx.dat present)",
                                                 "software rasterizer measurement, bare",
                                                 "open + map + unmap + close, 4 KiB file"};

struct Options {
  int rounds = 15;
  int fileCycles = 200;
  // With a figure: only that one, once, as the first thing the process
  // does; what a start pays that finds nothing of the platform loaded yet.
  int fresh = -1;
  std::string machine;
  std::string windowsDirectory;
};

struct Sample {
  double seconds;
  Breakdown breakdown;
#ifndef _WIN32
  std::vector<uint64_t> calls;  // platform calls of the simulated machine
#endif
};

#ifndef _WIN32
const char* const kSimOperations[] = {
    "DirectDrawEnumerateExA", "DirectDrawCreateEx", "SetCooperativeLevel", "GetDeviceIdentifier",
    "EnumDisplayModes",       "QueryInterface",     "EnumDevices",         "GetCaps",
    "CreateSurface",          "GetSurfaceDesc",     "CreatePalette",       "SetPalette",
    "CreateDevice",           "EnumZBufferFormats", "GetDeviceCaps",       "EnumTextureFormats"};
#endif

class Bench {
 public:
  explicit Bench(const Options& options) : options(options) {}

  int Run();

 private:
  int RunFresh(Figure figure);
  bool RunFigure(Figure figure, Sample* sample);
  bool LayerBuild(bool cold, double* seconds);
  void Fail(const std::string& why) {
    if (error.empty()) error = why;
  }
  void Report(const std::vector<Sample> (&samples)[kFigureCount], const Sample (&first)[kFigureCount]);

  Options options;
  std::string cachePath;
  std::string mapPath;
  Census offered;  // the warm-up floor's: which software rasterizers are offered
  Census census;
  std::string error;
};

// One build of the layer, d3dx.dat deleted before it (cold) or present
// (warm); the file is checked around it, outside the timed span.
bool Bench::LayerBuild(bool cold, double* seconds) {
  std::vector<char> before;
  if (cold) {
    DeleteFileA(cachePath.c_str());
    if (ReadWhole(cachePath, &before)) {
      Fail("d3dx.dat could not be deleted before a cold build");
      return false;
    }
  } else if (!ReadWhole(cachePath, &before)) {
    Fail("d3dx.dat is missing before a warm build");
    return false;
  }
  const double start = Now();
  D3DXInitialize();
  const DWORD devices = D3DXQueryDeviceCount();
  D3DXUninitialize();
  *seconds = Now() - start;

  std::vector<char> after;
  if (devices == 0) {
    Fail("the layer found no device");
  } else if (census.layerDevices != 0 && devices != census.layerDevices) {
    Fail("the layer's device count changed between builds");
  } else if (!ReadWhole(cachePath, &after)) {
    Fail("a build left no d3dx.dat");
  } else if (!cold && after != before) {
    Fail("a warm build changed d3dx.dat: it measured instead of loading");
  }
  census.layerDevices = devices;
  return error.empty();
}

bool Bench::RunFigure(Figure figure, Sample* sample) {
#ifndef _WIN32
  sim::ResetCalls();
#endif
  Breakdown breakdown;
  g_breakdown = &breakdown;
  g_nestedSeconds = 0;
  Census run;
  const double start = Now();
  switch (figure) {
    case kFloor:
    case kLayerCalls:
      MeasureFloor(&run, figure == kLayerCalls);
      if (run.modes == 0 || run.adapters == 0) Fail("the floor enumerated no adapter or no mode");
      break;
    case kSoftware:
      if (!MeasureSoftwareRasterizers(&run, offered)) Fail("the bare software rasterizer measurement failed");
      break;
    case kFileMap:
      for (int i = 0; i < options.fileCycles && error.empty(); ++i) {
        if (!OpenAndMapOnce(mapPath)) Fail("the 4 KiB file could not be opened and mapped");
      }
      break;
    default:  // the layer's builds are timed by LayerBuild
      break;
  }
  sample->seconds = Now() - start;
  g_breakdown = nullptr;
  if (figure == kCold || figure == kWarm) LayerBuild(figure == kCold, &sample->seconds);
  if (figure == kFileMap) {
    sample->seconds /= options.fileCycles;
    for (double& seconds : breakdown.seconds) seconds /= options.fileCycles;
  }
  sample->breakdown = breakdown;
#ifndef _WIN32
  for (const char* operation : kSimOperations) sample->calls.push_back(sim::CallCount(operation));
  if (sim::LiveObjects() != 0) Fail(std::string(kFigureNames[figure]) + " left platform objects alive");
#endif
  if (figure == kFloor) {
    census.reports = run.reports;
    census.adapters = run.adapters;
    census.modes = run.modes;
    census.d3dDevices = run.d3dDevices;
    census.rgb = run.rgb;
    census.ref = run.ref;
    census.null = run.null;
  } else if (figure == kSoftware) {
    census.formats = run.formats;
    census.surfaceTests = run.surfaceTests;
    census.renderable = run.renderable;
  }
  return error.empty();
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const size_t below = static_cast<size_t>(at);
  const size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

std::vector<double> Seconds(const std::vector<Sample>& samples) {
  std::vector<double> values;
  for (const Sample& sample : samples) values.push_back(sample.seconds);
  return values;
}

int Bench::Run() {
  cachePath = InWindowsDirectory("d3dx.dat");
  mapPath = InWindowsDirectory("d3dx_bench_4k.dat");
  if (!CreateFourKiBFile(mapPath)) {
    std::fprintf(stderr, "wine_startup_bench: cannot create %s\n", mapPath.c_str());
    return 1;
  }

  if (options.fresh >= 0) return RunFresh(static_cast<Figure>(options.fresh));

  // The warm-up round, in the order a fresh start meets these costs; the
  // floor comes first and tells which software rasterizers are offered.
  const Figure warmUpOrder[] = {kFloor, kLayerCalls, kFileMap, kSoftware, kCold, kWarm};
  Sample first[kFigureCount];
  std::vector<Sample> samples[kFigureCount];
  for (Figure figure : warmUpOrder) {
    if (!RunFigure(figure, &first[figure])) break;
    if (figure == kFloor) offered = census;
  }
  for (int round = 0; round < options.rounds && error.empty(); ++round) {
    for (int i = 0; i < kFigureCount && error.empty(); ++i) {
      const Figure figure = static_cast<Figure>((round + i) % kFigureCount);
      Sample sample;
      if (RunFigure(figure, &sample)) samples[figure].push_back(sample);
    }
  }
  DeleteFileA(mapPath.c_str());
  if (!error.empty()) {
    std::fprintf(stderr, "wine_startup_bench: %s\n", error.c_str());
    return 1;
  }
  Report(samples, first);
  return 0;
}

int Bench::RunFresh(Figure figure) {
  // Nothing has told which rasterizers are offered, and finding out would
  // warm the platform up; one that is not offered fails its CreateDevice
  // at once.
  offered.rgb = offered.ref = offered.null = true;
  if (figure == kFileMap) options.fileCycles = 1;
  Sample sample;
  RunFigure(figure, &sample);
  DeleteFileA(mapPath.c_str());
  if (!error.empty()) {
    std::fprintf(stderr, "wine_startup_bench: %s\n", error.c_str());
    return 1;
  }
  std::printf("{\"benchmark\":\"wine_startup_fresh\",\"platform\":\"%s\",\"figure\":\"%s\",\"ms\":%.4f}\n",
              D3DU_PLATFORM_NAME, kFigureNames[figure], 1e3 * sample.seconds);
  return 0;
}

std::string WineVersion() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  using WineGetVersion = const char*(CDECL*)();
  auto getVersion = ntdll != nullptr ? reinterpret_cast<WineGetVersion>(
                                           reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                                     : nullptr;
  if (getVersion != nullptr) return getVersion();
#endif
  return "";
}

// The two targets, each as a ratio three ways: of the medians (the figure
// the targets name), the median of the per-round ratios (a round's figures
// saw the same load on the machine) with its 95 % confidence interval, and
// of the minimums (load only ever adds time).
struct Ratios {
  double ofMedians;
  double paired;
  double pairedLow;
  double pairedHigh;
  double ofMinimums;
};

// The distribution-free 95 % confidence interval of a median: the order
// statistics that the binomial distribution of the sample places around it.
void MedianInterval(std::vector<double> values, double* low, double* high) {
  *low = *high = 0;
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  const double n = static_cast<double>(values.size());
  const double spread = 0.98 * std::sqrt(n);
  const long lowRank = std::max(1L, static_cast<long>(std::floor(n / 2 - spread)));
  const long highRank = std::min(static_cast<long>(n), static_cast<long>(std::ceil(n / 2 + 1 + spread)));
  *low = values[lowRank - 1];
  *high = values[highRank - 1];
}

Ratios RatioOf(const std::vector<Sample>& numerator, const std::vector<Sample>& subtrahend,
               const std::vector<Sample>& denominator) {
  const auto value = [](const std::vector<Sample>& samples, size_t i) {
    return i < samples.size() ? samples[i].seconds : 0.0;
  };
  std::vector<double> perRound;
  for (size_t i = 0; i < numerator.size() && i < denominator.size(); ++i) {
    perRound.push_back((value(numerator, i) - value(subtrahend, i)) / value(denominator, i));
  }
  const double sub = subtrahend.empty() ? 0 : Quantile(Seconds(subtrahend), 0.5);
  const double subMin = subtrahend.empty() ? 0 : Quantile(Seconds(subtrahend), 0);
  Ratios ratios;
  ratios.ofMedians = (Quantile(Seconds(numerator), 0.5) - sub) / Quantile(Seconds(denominator), 0.5);
  ratios.paired = Quantile(perRound, 0.5);
  MedianInterval(perRound, &ratios.pairedLow, &ratios.pairedHigh);
  ratios.ofMinimums = (Quantile(Seconds(numerator), 0) - subMin) / Quantile(Seconds(denominator), 0);
  return ratios;
}

void Bench::Report(const std::vector<Sample> (&samples)[kFigureCount], const Sample (&first)[kFigureCount]) {
  const std::vector<Sample> none;
  const Ratios warmOverFloor = RatioOf(samples[kWarm], none, samples[kFloor]);
  const Ratios savedOverProbe = RatioOf(samples[kCold], samples[kWarm], samples[kSoftware]);
  // The warm build's excess over the floor, in two parts: the second
  // SetCooperativeLevel that the layer makes, and the layer's own work.
  const Ratios layerCallsOverFloor = RatioOf(samples[kLayerCalls], none, samples[kFloor]);
  const Ratios warmOverLayerCalls = RatioOf(samples[kWarm], none, samples[kLayerCalls]);
  const bool warmMet = warmOverFloor.ofMedians <= 1.05;
  const bool savedMet = savedOverProbe.ofMedians >= 0.90;
  const std::string wine = WineVersion();
#ifdef _WIN32
#define D3DU_TARGET_VERDICT(verdict) verdict
#else
  // The targets are about the real platform; here the platform calls cost
  // next to nothing and the layer's own work is all there is to see.
#define D3DU_TARGET_VERDICT(verdict) verdict " (targets concern the real platform)"
#endif
  const char* const kWarmMet = "target at most 1.05: " D3DU_TARGET_VERDICT("met");
  const char* const kWarmMissed = "target at most 1.05: " D3DU_TARGET_VERDICT("MISSED");
  const char* const kSavedMet = "target at least 0.90: " D3DU_TARGET_VERDICT("met");
  const char* const kSavedMissed = "target at least 0.90: " D3DU_TARGET_VERDICT("MISSED");
#undef D3DU_TARGET_VERDICT

  std::printf("wine_startup_bench on the %s%s%s; %d rounds after one warm-up round\n", D3DU_PLATFORM_NAME,
              wine.empty() ? "" : " under Wine ", wine.c_str(), options.rounds);
  std::printf(
      "found: %u driver reports, %u adapters, %u (mode, rate) reports, %u Direct3D devices; "
      "layer devices %u; software rasterizers%s%s%s: %u formats, %u surface tests (%u renderable)\n\n",
      census.reports, census.adapters, census.modes, census.d3dDevices,
      static_cast<unsigned>(census.layerDevices), census.rgb ? " RGB" : "", census.ref ? " REF" : "",
      census.null ? " NULL" : "", census.formats, census.surfaceTests, census.renderable);
  std::printf("%-48s %10s %10s %10s %10s %10s %10s\n", "figure (ms)", "median", "min", "p25", "p75", "max",
              "first");
  for (int f = 0; f < kFigureCount; ++f) {
    const std::vector<double> values = Seconds(samples[f]);
    std::printf("%-48s %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f\n", kFigureTitles[f],
                1e3 * Quantile(values, 0.5), 1e3 * Quantile(values, 0), 1e3 * Quantile(values, 0.25),
                1e3 * Quantile(values, 0.75), 1e3 * Quantile(values, 1), 1e3 * first[f].seconds);
  }
  const double saved = Quantile(Seconds(samples[kCold]), 0.5) - Quantile(Seconds(samples[kWarm]), 0.5);
  std::printf("\ncold - warm: %.3f ms\n", 1e3 * saved);
  std::printf("%-24s %8s %8s %17s %8s\n", "ratio", "medians", "paired", "(95 % interval)", "minimums");
  const struct {
    const char* name;
    const Ratios& ratios;
    const char* note;
  } rows[] = {
      {"warm / floor", warmOverFloor, warmMet ? kWarmMet : kWarmMissed},
      {"(cold - warm) / swprobe", savedOverProbe, savedMet ? kSavedMet : kSavedMissed},
      {"floor+2nd SCL / floor", layerCallsOverFloor, "the layer's 2nd SetCooperativeLevel"},
      {"warm / (floor+2nd SCL)", warmOverLayerCalls, "the layer's own work"},
  };
  for (const auto& row : rows) {
    std::printf("%-24s %8.3f %8.3f   (%6.3f, %6.3f) %8.3f   %s\n", row.name, row.ratios.ofMedians,
                row.ratios.paired, row.ratios.pairedLow, row.ratios.pairedHigh, row.ratios.ofMinimums,
                row.note);
  }

  // Where the time of the bare figures goes, call by call (medians per run).
  for (Figure f : {kFloor, kLayerCalls, kSoftware, kFileMap}) {
    std::printf("\n%s, by platform call (median ms per run):\n", kFigureTitles[f]);
    for (int c = 0; c < kCallCount; ++c) {
      std::vector<double> values;
      for (const Sample& sample : samples[f]) values.push_back(sample.breakdown.seconds[c]);
      const double m = Quantile(values, 0.5);
      if (m > 0) std::printf("  %-44s %10.3f\n", kCallNames[c], 1e3 * m);
    }
  }
#ifndef _WIN32
  std::printf("\nplatform calls per run on the simulated machine:\n  %-24s %8s %8s %8s %8s %8s\n",
              "operation", "floor", "+2nd SCL", "warm", "cold", "swprobe");
  for (size_t op = 0; op < std::size(kSimOperations); ++op) {
    std::printf("  %-24s %8llu %8llu %8llu %8llu %8llu\n", kSimOperations[op],
                static_cast<unsigned long long>(samples[kFloor].front().calls[op]),
                static_cast<unsigned long long>(samples[kLayerCalls].front().calls[op]),
                static_cast<unsigned long long>(samples[kWarm].front().calls[op]),
                static_cast<unsigned long long>(samples[kCold].front().calls[op]),
                static_cast<unsigned long long>(samples[kSoftware].front().calls[op]));
  }
#endif

  std::printf("\n{\"benchmark\":\"wine_startup\",\"platform\":\"%s\",\"wine\":\"%s\",\"rounds\":%d",
              D3DU_PLATFORM_NAME, wine.c_str(), options.rounds);
  for (int f = 0; f < kFigureCount; ++f) {
    const std::vector<double> values = Seconds(samples[f]);
    std::printf(
        ",\"%s\":{\"median_ms\":%.4f,\"min_ms\":%.4f,\"p25_ms\":%.4f,\"p75_ms\":%.4f,\"max_ms\":%.4f,"
        "\"first_ms\":%.4f}",
        kFigureNames[f], 1e3 * Quantile(values, 0.5), 1e3 * Quantile(values, 0), 1e3 * Quantile(values, 0.25),
        1e3 * Quantile(values, 0.75), 1e3 * Quantile(values, 1), 1e3 * first[f].seconds);
  }
  std::printf(",\"cold_minus_warm_ms\":%.4f", 1e3 * saved);
  const struct {
    const char* name;
    const Ratios& ratios;
  } ratios[] = {{"warm_over_floor", warmOverFloor},
                {"saved_over_swprobe", savedOverProbe},
                {"layer_calls_over_floor", layerCallsOverFloor},
                {"warm_over_layer_calls", warmOverLayerCalls}};
  for (const auto& ratio : ratios) {
    std::printf(",\"%s\":{\"medians\":%.4f,\"paired\":%.4f,\"paired_low\":%.4f,\"paired_high\":%.4f,"
                "\"minimums\":%.4f}",
                ratio.name, ratio.ratios.ofMedians, ratio.ratios.paired, ratio.ratios.pairedLow,
                ratio.ratios.pairedHigh, ratio.ratios.ofMinimums);
  }
  std::printf(",\"targets_met\":{\"warm_within_5pct_of_floor\":%s,\"saved_at_least_90pct_of_swprobe\":%s}",
              warmMet ? "true" : "false", savedMet ? "true" : "false");
  std::vector<double> repeat;
  for (const Sample& sample : samples[kLayerCalls]) {
    repeat.push_back(sample.breakdown.seconds[kRepeatCooperativeLevel]);
  }
  std::printf(",\"second_cooperative_level_ms\":%.4f", 1e3 * Quantile(repeat, 0.5));
  std::printf(
      ",\"census\":{\"reports\":%u,\"adapters\":%u,\"modes\":%u,\"d3dDevices\":%u,\"layerDevices\":%u,"
      "\"formats\":%u,\"surfaceTests\":%u,\"renderable\":%u}}\n",
      census.reports, census.adapters, census.modes, census.d3dDevices,
      static_cast<unsigned>(census.layerDevices), census.formats, census.surfaceTests, census.renderable);
}

bool ParseCount(const char* text, int* value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < 1 || parsed > 100000) return false;
  *value = static_cast<int>(parsed);
  return true;
}

int Usage(const char* problem) {
  std::fprintf(stderr,
               "wine_startup_bench: %s\n"
               "usage: wine_startup_bench [--rounds N] [--file-cycles N] [--fresh FIGURE]"
#ifndef _WIN32
               " [--machine FILE] [--windows-dir DIR]"
#endif
               "\n",
               problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--rounds" && hasValue) {
      if (!ParseCount(argv[++i], &options.rounds)) return Usage("--rounds needs a count");
    } else if (argument == "--file-cycles" && hasValue) {
      if (!ParseCount(argv[++i], &options.fileCycles)) return Usage("--file-cycles needs a count");
    } else if (argument == "--fresh" && hasValue) {
      const std::string name = argv[++i];
      for (int f = 0; f < kFigureCount; ++f) {
        if (name == kFigureNames[f]) options.fresh = f;
      }
      if (options.fresh < 0) return Usage(("--fresh needs a figure's name, not " + name).c_str());
#ifndef _WIN32
    } else if (argument == "--machine" && hasValue) {
      options.machine = argv[++i];
    } else if (argument == "--windows-dir" && hasValue) {
      options.windowsDirectory = argv[++i];
#endif
    } else {
      return Usage(("unexpected argument " + argument).c_str());
    }
  }

#ifdef _WIN32
  char directory[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(directory, sizeof(directory));
  if (length == 0 || length >= sizeof(directory)) return Usage("no Windows directory");
  g_windowsDirectory = directory;
#else
  if (!options.machine.empty()) {
    std::string problem;
    if (!sim::LoadMachineFile(options.machine, &problem)) return Usage(problem.c_str());
  }
  if (options.windowsDirectory.empty()) {
    char pattern[] = "/tmp/wine_startup_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return Usage("cannot create a temporary Windows directory");
    options.windowsDirectory = pattern;
  }
  host::SetWindowsDirectory(options.windowsDirectory);
  g_windowsDirectory = options.windowsDirectory;
#endif
  return Bench(options).Run();
}
