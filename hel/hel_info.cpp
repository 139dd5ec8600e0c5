#include "hel/hel_info.h"

#include <cstring>

#include "base/d3du_release.h"
#include "base/d3dx_exception.h"
#include "cache/cache_file.h"
#include "hel/hel_records.h"
#include "hel/rasterizer_probe.h"
#include "hel/rasterizers.h"

namespace {

const char kInitializeFailed[] = "CHelInfo::Initialize - Could not get software rasterizer info.";
const char kInitializeOutOfMemory[] = "CHelInfo::Initialize - Out of memory";
const char kFormatsFailed[] =
    "CHelInfo::GenerateSurfaceFormatList - Could not get software rasterizer info.";
const char kNoDepthFormat[] = "CHelInfo::GenerateSurfaceFormatList - ZBuffer format enumeration failed.";

// Holds the capability cache open for the span of one Initialize and closes
// it on every way out, after the probe has released its platform objects
// (it is declared first, so it is destroyed last). The cache never raises;
// its results are not needed, only its effects on the CHelInfo.
class CCacheSession {
 public:
  explicit CCacheSession(CCacheFile* cache) : cache(cache) {}
  ~CCacheSession() {
    if (cache != nullptr) cache->CloseCache();
  }
  CCacheSession(const CCacheSession&) = delete;
  CCacheSession& operator=(const CCacheSession&) = delete;

  // A shared file this user may only read is read first; what it lacks may
  // be in the user's own file, which is opened only then, so that a shared
  // file holding everything serves alone and nothing is copied from it.
  void Load(CHelInfo* helInfo) {
    if (cache == nullptr) return;
    cache->OpenCache();
    const bool shared = cache->IsOpen() && cache->IsReadOnly();
    ReadHelInfo(cache, helInfo);
    if (shared && helInfo->LacksMeasurement()) {
      cache->OpenCacheForWriting();
      LoadMissing(helInfo);
    }
  }
  // Reads the open file into a CHelInfo of its own, asking only for what
  // `helInfo` lacks, and hands over what it found: damage in this file
  // drops what it gave, never what the shared file gave.
  void LoadMissing(CHelInfo* helInfo) {
    CHelInfo own;
    for (const Rasterizer& rasterizer : kRasterizers) {
      const CSwDeviceInfo* record = helInfo->*rasterizer.record;
      own.*rasterizer.available =
          helInfo->*rasterizer.available != 0 && (record == nullptr || record->complete == 0);
    }
    ReadHelInfo(cache, &own);
    if (helInfo->helCaps.dwSize != sizeof(DDCAPS)) helInfo->helCaps = own.helCaps;
    for (const Rasterizer& rasterizer : kRasterizers) {
      CSwDeviceInfo*& found = own.*rasterizer.record;
      if (found == nullptr || found->complete == 0) continue;
      delete (helInfo->*rasterizer.record);
      helInfo->*rasterizer.record = found;
      found = nullptr;
    }
  }
  // Reopens the file too when the read found it damaged and deleted it, so
  // the fresh measurement is stored at once; never into a read-only file.
  void Store(const CHelInfo* helInfo) {
    if (cache == nullptr) return;
    cache->OpenCacheForWriting();
    WriteHelInfo(cache, helInfo);
  }

 private:
  CCacheFile* cache;
};

}  // namespace

CSwDeviceInfo::CSwDeviceInfo() { std::memset(&caps, 0, sizeof(caps)); }

CSwDeviceInfo::~CSwDeviceInfo() { D3duFree(name); }

CHelInfo::CHelInfo() { std::memset(&helCaps, 0, sizeof(helCaps)); }

CHelInfo::~CHelInfo() {
  for (const Rasterizer& rasterizer : kRasterizers) {
    delete (this->*rasterizer.record);
    this->*rasterizer.record = nullptr;
  }
}

void CHelInfo::Initialize(CCacheFile* cache) {
  CCacheSession cacheSession(cache);
  cacheSession.Load(this);
  // A record whose loading ran out of memory holds only part of its formats;
  // measuring it again is the only way to a list the device can trust.
  for (const Rasterizer& rasterizer : kRasterizers) {
    CSwDeviceInfo*& record = this->*rasterizer.record;
    if (record != nullptr && record->complete == 0) {
      delete record;
      record = nullptr;
    }
  }

  if (LacksMeasurement()) {
    CRasterizerProbe probe;
    probe.Open(kInitializeFailed);
    bool measured = false;
    if (helCaps.dwSize != sizeof(DDCAPS)) {
      helCaps.dwSize = sizeof(DDCAPS);
      RaiseOnFailure(probe.directDraw->GetCaps(nullptr, &helCaps), kInitializeFailed);
      measured = true;
    }
    for (const Rasterizer& rasterizer : kRasterizers) {
      if (this->*rasterizer.available == 0 || this->*rasterizer.record != nullptr) continue;
      if (FAILED(probe.direct3D->CreateDevice(*rasterizer.deviceGuid, probe.surface, &probe.device))) {
        // Not offered after all on this machine; tried again on the next run.
        probe.device = nullptr;
        this->*rasterizer.available = 0;
        continue;
      }
      CSwDeviceInfo* record = new CSwDeviceInfo;
      if (record == nullptr) D3DX_RAISE(RESULT_OUT_OF_MEMORY, kInitializeOutOfMemory);
      this->*rasterizer.record = record;
      RaiseOnFailure(probe.device->GetCaps(&record->caps), kInitializeFailed);
      ReleaseInterface(probe.device);
      GenerateSurfaceFormatList(rasterizer.level);
      measured = true;
    }
    if (measured) cacheSession.Store(this);
  }

  for (const Rasterizer& rasterizer : kRasterizers) {
    CSwDeviceInfo* record = this->*rasterizer.record;
    if (record == nullptr || record->name != nullptr) continue;
    record->name = DuplicateString(rasterizer.name);
    if (record->name == nullptr) D3DX_RAISE(RESULT_OUT_OF_MEMORY, kInitializeOutOfMemory);
  }
}

bool CHelInfo::LacksMeasurement() const {
  if (helCaps.dwSize != sizeof(DDCAPS)) return true;
  for (const Rasterizer& rasterizer : kRasterizers) {
    const CSwDeviceInfo* record = this->*rasterizer.record;
    if (this->*rasterizer.available != 0 && (record == nullptr || record->complete == 0)) {
      return true;
    }
  }
  return false;
}

void CHelInfo::GenerateSurfaceFormatList(DWORD level) {
  const Rasterizer* rasterizer = FindRasterizerByLevel(level);
  if (rasterizer == nullptr) return;
  CSwDeviceInfo* record = this->*rasterizer->record;
  if (record == nullptr) return;
  const GUID& deviceGuid = *rasterizer->deviceGuid;

  CRasterizerProbe probe;
  probe.Open(kFormatsFailed);
  DDSURFACEDESC2 readBack;
  std::memset(&readBack, 0, sizeof(readBack));
  readBack.dwSize = sizeof(readBack);
  RaiseOnFailure(probe.surface->GetSurfaceDesc(&readBack), kFormatsFailed);
  RaiseOnFailure(probe.direct3D->CreateDevice(deviceGuid, probe.surface, &probe.device), kFormatsFailed);

  FormatEnumContext context = {probe.direct3D, probe.directDraw, &record->formats, deviceGuid};
  RaiseOnFailure(probe.direct3D->EnumZBufferFormats(deviceGuid, EnumSurfaceFormatCallback, &context),
                 kFormatsFailed);
  // `valid` is 0 when no depth format arrived as well as after a failed
  // addition; either way the rasterizer cannot be used.
  if (record->formats.valid == 0) D3DX_RAISE(RESULT_NO_DEPTH_FORMAT, kNoDepthFormat);
  RaiseOnFailure(probe.device->EnumTextureFormats(EnumSurfaceFormatCallback, &context), kFormatsFailed);
  if (record->formats.valid == 0) D3DX_RAISE(RESULT_NO_DEPTH_FORMAT, kNoDepthFormat);
  record->complete = 1;
}
