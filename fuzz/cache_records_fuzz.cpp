// The software rasterizer records of d3dx.dat on any content of the file.
//
// Read: OpenCache and ReadHelInfo with every rasterizer offered must not
// crash, overrun, leak or hang; they either load complete records or find
// damage, and damage deletes the file and drops everything loaded.
// Write: as CHelInfo::Initialize would, whatever the read left missing is
// filled with what the default simulated machine measures, and WriteHelInfo
// stores it. Below the old used end it may change nothing but the used end
// and the first-child links it hangs new chunks on; repeated, it adds
// nothing; and a fresh read loads what was written, lists reversed, beside
// what the file held, as first read.
//
// A forged file may make a record of its own depend on one of those links
// (a reference into a header, or chunks that overlap); such a record may
// read differently after the write, or be found damaged then. Only records
// whose chunks the write did not touch are held to loading back the same.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cache/cache_file.h"
#include "cache/cache_format.h"
#include "cache/chunk_tags.h"
#include "cache/coding.h"
#include "cache/zero_packing.h"
#include "enum/d3du_globals.h"
#include "enum/d3dx.h"
#include "base/d3dx_result.h"
#include "hel/hel_info.h"
#include "hel/hel_records.h"
#include "hel/rasterizers.h"
#include "platform/linux/host_settings.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Byte ranges [first, second) of the file that a loaded item was read from.
using Ranges = std::vector<std::pair<DWORD, DWORD>>;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "cache_records_fuzz: %s\n", what);
    std::abort();
  }
}

std::string g_path;
// The default machine's software rasterizer information, measured once.
CHelInfo* g_measured = nullptr;

Bytes BytesOf(const void* block, size_t size) {
  const uint8_t* begin = static_cast<const uint8_t*>(block);
  return Bytes(begin, begin + size);
}

// What a record holds, its formats from the head of the list.
struct RecordView {
  bool present = false;
  bool named = false;
  std::string name;
  Bytes caps;
  std::vector<Bytes> formats;
  bool operator==(const RecordView& other) const {
    return present == other.present && named == other.named && name == other.name && caps == other.caps &&
           formats == other.formats;
  }
};

RecordView ViewOf(const CSwDeviceInfo* record) {
  RecordView view;
  if (record == nullptr) return view;
  view.present = true;
  view.named = record->name != nullptr;
  if (view.named) view.name = record->name;
  view.caps = BytesOf(&record->caps, sizeof(record->caps));
  uint32_t count = 0;
  for (const CSurfaceFormatNode* node = record->formats.head; node != nullptr; node = node->next, ++count) {
    Bytes format = BytesOf(&node->format, sizeof(node->format));
    const Bytes rest = BytesOf(&node->formatFlags, sizeof(node->formatFlags));
    const Bytes pixelFormat = BytesOf(&node->pixelFormat, sizeof(node->pixelFormat));
    format.insert(format.end(), rest.begin(), rest.end());
    format.insert(format.end(), pixelFormat.begin(), pixelFormat.end());
    view.formats.push_back(format);
  }
  Check(count == record->formats.count, "a format list miscounts its nodes");
  return view;
}

// A copy without a name, as measuring leaves a record before naming it.
CSwDeviceInfo* MeasuredCopy(const CSwDeviceInfo& from) {
  CSwDeviceInfo* copy = new CSwDeviceInfo;
  Check(copy != nullptr, "no memory for a record");
  copy->caps = from.caps;
  std::vector<const CSurfaceFormatNode*> nodes;
  for (const CSurfaceFormatNode* node = from.formats.head; node != nullptr; node = node->next) nodes.push_back(node);
  for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
    CSurfaceFormatNode* format = new CSurfaceFormatNode;
    Check(format != nullptr, "no memory for a format");
    format->format = (*node)->format;
    format->formatFlags = (*node)->formatFlags;
    format->pixelFormat = (*node)->pixelFormat;
    copy->formats.AddHead(format);
  }
  copy->formats.valid = 1;
  copy->complete = 1;
  return copy;
}

void OfferAll(CHelInfo* hel) {
  for (const Rasterizer& kind : kRasterizers) hel->*kind.available = 1;
}

bool FileExists() { return access(g_path.c_str(), F_OK) == 0; }

Bytes FileBytes() {
  std::ifstream in(g_path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DWORD SoftwareChunk(CCacheFile* cache) {
  const DWORD version = cache->FindVersionChunk();
  return version == 0 ? 0 : cache->FindChild(version, chunk_tags::kSoftware);
}

void AddChunk(CCacheFile* cache, DWORD chunk, Ranges* ranges) {
  DWORD length = 0;
  Check(cache->GetChunkData(chunk, &length) != nullptr, "a chunk that loaded is no longer valid");
  ranges->push_back({chunk, chunk + CCacheFile::kChunkHeaderSize + length});
}

// The chunks a loaded device record was read from: its own and every chunk
// it refers to. The read succeeded, so every reference is a valid chunk.
Ranges DeviceSources(CCacheFile* cache, DWORD chunk) {
  Ranges ranges;
  AddChunk(cache, chunk, &ranges);
  DWORD length = 0;
  const uint8_t* payload = cache->GetChunkData(chunk, &length);
  D3DDEVICEDESC7 scratch;
  DWORD consumed = 0;
  Check(SUCCEEDED(UnpackZeroSuppressed(&scratch, sizeof(scratch), payload, length, &consumed)),
        "a loaded record no longer unpacks");
  for (DWORD at = consumed; at + 4 <= length; at += 4) {
    const DWORD reference = coding::DecodeFixed32(payload + at);
    if (reference != 0) AddChunk(cache, reference, &ranges);
  }
  return ranges;
}

Ranges CapsSources(CCacheFile* cache, DWORD software) {
  Ranges ranges;
  CChunkWalk walk(cache, software);
  for (DWORD child = walk.Next(); child != 0; child = walk.Next()) {
    if (cache->GetChunkTag(child) == chunk_tags::kDirectDrawCaps) AddChunk(cache, child, &ranges);
  }
  return ranges;
}

// The words the walks of the read step through: tag, next-sibling link and
// payload length of the root's children up to VER, of VER's up to SW, and
// of all of SW's.
Ranges WalkSources(CCacheFile* cache, DWORD software) {
  Ranges ranges;
  const DWORD version = cache->FindVersionChunk();
  const std::pair<DWORD, DWORD> walks[] = {
      {CCacheFile::kRootChunk, version}, {version, software}, {software, 0}};
  for (const auto& [parent, last] : walks) {
    if (parent == 0) continue;
    CChunkWalk walk(cache, parent);
    for (DWORD child = walk.Next(); child != 0; child = child == last ? 0 : walk.Next()) {
      ranges.push_back({child + cache_format::kTagAt, child + cache_format::kTagAt + 4});
      ranges.push_back({child + cache_format::kNextSiblingAt, child + cache_format::kChunkHeaderSize});
    }
  }
  return ranges;
}

bool Touched(const Ranges& ranges, const std::vector<DWORD>& changed) {
  for (DWORD at : changed) {
    for (const auto& range : ranges) {
      if (at >= range.first && at < range.second) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* temporary = std::getenv("TMPDIR");
  std::string folder = std::string(temporary != nullptr ? temporary : "/tmp") + "/cache_records_XXXXXX";
  Check(mkdtemp(folder.data()) != nullptr, "no Windows directory");
  g_path = folder + "/d3dx.dat";

  // Measured without a cache, on the built-in machine.
  host::SetWindowsDirectory("");
  Check(D3DXInitialize() == RESULT_OK && D3DXQueryDeviceCount() != 0, "the default machine does not build");
  const CHelInfo& measured = *g_pD3duGlobals->helInfo;
  g_measured = new CHelInfo;
  g_measured->helCaps = measured.helCaps;
  for (const Rasterizer& kind : kRasterizers) {
    Check(measured.*kind.record != nullptr, "the default machine lacks a rasterizer");
    g_measured->*kind.available = 1;
    g_measured->*kind.record = MeasuredCopy(*(measured.*kind.record));
  }
  Check(D3DXUninitialize() == RESULT_OK, "the layer does not shut down");
  host::SetWindowsDirectory(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* input = std::fopen(g_path.c_str(), "wb");
  Check(input != nullptr, "cannot write d3dx.dat");
  Check(std::fwrite(data, 1, size, input) == size && std::fclose(input) == 0, "cannot write d3dx.dat");

  CCacheFile cache;
  Check(cache.OpenCache() == S_OK, "OpenCache fails on a file of our own");
  CHelInfo hel;
  OfferAll(&hel);
  const HRESULT read = ReadHelInfo(&cache, &hel);
  Check(read == S_OK || read == S_FALSE || read == E_FAIL, "ReadHelInfo gives an unexpected result");
  if (read == E_FAIL) {
    Check(cache.IsDiscarded() && !cache.IsOpen() && !FileExists(), "damage leaves the file");
    Check(hel.helCaps.dwSize == 0, "damage leaves the caps marked filled");
  } else {
    Check(cache.IsOpen() && !cache.IsDiscarded(), "a sound read closes the file");
  }
  for (const Rasterizer& kind : kRasterizers) {
    const CSwDeviceInfo* loaded = hel.*kind.record;
    if (loaded == nullptr) continue;
    Check(read == S_OK, "a read that loaded nothing leaves a record");
    Check(loaded->complete == 1, "a loaded record is not complete");
    for (const CSurfaceFormatNode* node = loaded->formats.head; node != nullptr; node = node->next) {
      Check(node->pixelFormat.dwSize == sizeof(DDPIXELFORMAT), "a loaded pixel format has the wrong size");
    }
  }

  // What the file held before the write, and where each loaded item came from.
  Bytes before;
  DWORD oldEnd = 0;
  Ranges walkSources;
  Ranges capsSources;
  Ranges recordSources[3];
  if (read != E_FAIL) {
    before = FileBytes();
    oldEnd = cache.GetUsedEnd();
    const DWORD software = SoftwareChunk(&cache);
    walkSources = WalkSources(&cache, software);
    if (software != 0) {
      capsSources = CapsSources(&cache, software);
      for (int i = 0; i < 3; ++i) {
        if (hel.*kRasterizers[i].record != nullptr) {
          recordSources[i] = DeviceSources(&cache, cache.FindChild(software, kRasterizers[i].recordTag));
        }
      }
    }
    Check(cache.IsOpen(), "retracing the read finds damage the read did not");
  }

  // Fill in what the read left missing, as Initialize would after measuring.
  const DDCAPS loadedCaps = hel.helCaps;
  const bool capsHeld = !capsSources.empty();
  if (hel.helCaps.dwSize != sizeof(DDCAPS)) hel.helCaps = g_measured->helCaps;
  RecordView expected[3];
  bool written[3] = {};
  for (int i = 0; i < 3; ++i) {
    CSwDeviceInfo*& record = hel.*kRasterizers[i].record;
    written[i] = record == nullptr;
    if (written[i]) record = MeasuredCopy(*(g_measured->*kRasterizers[i].record));
    expected[i] = ViewOf(record);
    if (written[i]) std::reverse(expected[i].formats.begin(), expected[i].formats.end());
  }

  Check(cache.OpenCache() == S_OK, "OpenCache fails after damage");
  const HRESULT write = WriteHelInfo(&cache, &hel);
  if (write != S_OK) {
    // Only damage met on the way (a walk of the pool, or of VER past SW)
    // may stop a write here: the file is then gone.
    Check(write == RESULT_OUT_OF_MEMORY && cache.IsDiscarded() && !cache.IsOpen() && !FileExists(),
          "a write fails without damage");
    return 0;
  }
  const DWORD usedEnd = cache.GetUsedEnd();
  Check(WriteHelInfo(&cache, &hel) == S_OK && cache.GetUsedEnd() == usedEnd, "a second write adds to the file");

  // The words the write may change below the old used end. Finding the
  // format pool may walk VER's children past SW, further than the read went
  // and further than a write that pooled nothing needs to: damage met there
  // deletes the file, and then there is nothing left to compare.
  std::vector<DWORD> links = {cache_format::kUsedEndAt, cache_format::kRootFirstChildAt};
  const DWORD version = cache.FindVersionChunk();
  for (DWORD chunk : {version, cache.FindChild(version, chunk_tags::kSoftware),
                      cache.FindChild(version, chunk_tags::kFormats)}) {
    if (chunk != 0) links.push_back(chunk + cache_format::kFirstChildAt);
  }
  if (!cache.IsOpen()) {
    Check(cache.IsDiscarded() && !FileExists(), "damage met after the write leaves the file");
    return 0;
  }
  cache.CloseCache();
  const Bytes after = FileBytes();
  Check(before.size() >= oldEnd && after.size() >= oldEnd, "bytes below the old used end are lost");
  std::vector<DWORD> changed;
  for (DWORD at = 0; at < oldEnd; ++at) {
    if (before[at] == after[at]) continue;
    changed.push_back(at);
    Check(std::any_of(links.begin(), links.end(), [at](DWORD link) { return at >= link && at < link + 4; }),
          "the write changes bytes it does not own");
  }

  Check(cache.OpenCache() == S_OK, "the written file does not open");
  CHelInfo again;
  OfferAll(&again);
  const HRESULT reread = ReadHelInfo(&cache, &again);
  cache.CloseCache();
  if (Touched(walkSources, changed)) {
    // The walks themselves changed course: nothing is left to compare.
    Check(reread == S_OK || reread == E_FAIL, "a forged file reads back with an unexpected result");
    return 0;
  }
  bool anyTouched = Touched(capsSources, changed);
  for (const Ranges& sources : recordSources) anyTouched = anyTouched || Touched(sources, changed);
  if (reread != S_OK) {
    Check(reread == E_FAIL && anyTouched, "the written file does not read back");
    return 0;
  }
  if (!capsHeld) {
    Check(std::memcmp(&again.helCaps, &hel.helCaps, sizeof(DDCAPS)) == 0, "the written caps do not load back");
  } else if (!Touched(capsSources, changed)) {
    Check(std::memcmp(&again.helCaps, &loadedCaps, sizeof(DDCAPS)) == 0, "the caps held do not load back");
  }
  for (int i = 0; i < 3; ++i) {
    const CSwDeviceInfo* record = again.*kRasterizers[i].record;
    Check(record != nullptr && record->complete == 1, "a record does not load back");
    if (written[i] || !Touched(recordSources[i], changed)) {
      Check(ViewOf(record) == expected[i], "a record loads back different");
    }
  }
  return 0;
}
