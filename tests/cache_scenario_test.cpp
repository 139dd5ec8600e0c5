// The capability cache d3dx.dat as programs meet it: runs of the layer on
// simulated machines, each through the public functions from D3DXInitialize
// to D3DXUninitialize, with a Windows directory of the test's own. A later
// run must report exactly what the first run reported, make no DirectDraw
// object for the software rasterizers when the cache holds them, and leave
// the file alone unless it had to measure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "cache/cache_file.h"
#include "cache/cache_location.h"
#include "cache/chunk_tags.h"
#include "cache/store_observer.h"
#include "enum/d3du_globals.h"
#include "base/testing/fault_allocator.h"
#include "hel/hel_info.h"
#include "platform/linux/host_settings.h"
#include "platform/sim/sim_control.h"
#include "tests/layer_fixture.h"
#include "tests/support/cache_bytes.h"
#include "tests/support/scratch_folder.h"
#include "tools/cache_viewer.h"

namespace {

namespace fs = std::filesystem;
using cache_bytes::Bytes;
using cache_bytes::kChunkHeaderSize;
using cache_bytes::kPayloadLengthAt;
using cache_bytes::kRoot;
using cache_bytes::kRootFirstChildAt;
using cache_bytes::kUsedEndAt;
using cache_bytes::PutWord;
using cache_bytes::Word;

// --- What one run shows --------------------------------------------------

struct Device {
  DeviceDescription description;
  std::vector<VideoMode> modes[2];  // plain, with refresh rates
};

bool SameModes(const std::vector<VideoMode>& a, const std::vector<VideoMode>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const VideoMode& x, const VideoMode& y) {
    return x.width == y.width && x.height == y.height && x.bitsPerPixel == y.bitsPerPixel &&
           x.refreshRate == y.refreshRate;
  });
}

bool operator==(const Device& a, const Device& b) {
  const DeviceDescription& x = a.description;
  const DeviceDescription& y = b.description;
  return x.handle == y.handle && x.hardwareLevel == y.hardwareLevel &&
         std::memcmp(&x.driverGuid, &y.driverGuid, sizeof(GUID)) == 0 &&
         std::memcmp(&x.deviceTypeGuid, &y.deviceTypeGuid, sizeof(GUID)) == 0 &&
         std::memcmp(&x.deviceIdentifier, &y.deviceIdentifier, sizeof(GUID)) == 0 &&
         std::strcmp(x.name, y.name) == 0 && x.monitor == y.monitor && x.isPrimaryDisplay == y.isPrimaryDisplay &&
         SameModes(a.modes[0], b.modes[0]) && SameModes(a.modes[1], b.modes[1]);
}

void PrintTo(const Device& device, std::ostream* out) {
  *out << device.description.handle << " " << LevelName(device.description.hardwareLevel) << " \""
       << device.description.name << "\" " << GuidText(device.description.deviceTypeGuid) << " "
       << device.modes[0].size() << " modes, " << device.modes[1].size() << " with rates";
}

struct Format {
  int32_t code;
  DWORD flags;
  Bytes pixelFormat;
  bool operator==(const Format& other) const {
    return code == other.code && flags == other.flags && pixelFormat == other.pixelFormat;
  }
};

void PrintTo(const Format& format, std::ostream* out) {
  *out << "{" << format.code << ", 0x" << std::hex << format.flags << std::dec << "}";
}

struct Record {
  bool present = false;
  std::string name;
  uint32_t complete = 0;
  Bytes caps;
  std::vector<Format> formats;  // from the head of the list
};

Bytes BytesOf(const void* block, size_t size) {
  const uint8_t* begin = static_cast<const uint8_t*>(block);
  return Bytes(begin, begin + size);
}

Record RecordOf(const CSwDeviceInfo* info) {
  Record record;
  if (info == nullptr) return record;
  record.present = true;
  record.name = info->name != nullptr ? info->name : "(none)";
  record.complete = info->complete;
  record.caps = BytesOf(&info->caps, sizeof(info->caps));
  for (const CSurfaceFormatNode* node = info->formats.head; node != nullptr; node = node->next) {
    record.formats.push_back({node->format, node->formatFlags, BytesOf(&node->pixelFormat, sizeof(DDPIXELFORMAT))});
  }
  return record;
}

struct LayerRun {
  bool built = false;
  std::vector<Device> devices;
  uint64_t directDrawObjects = 0;
  uint64_t surfaces = 0;
  uint64_t rasterizerDevices = 0;
  Bytes helCaps;
  Record records[3];  // RGB, reference, null
};

std::vector<Device> DevicesOfTheLayer() {
  std::vector<Device> devices;
  for (const DeviceDescription& description : AllDescriptions()) {
    Device device = {description, {}};
    for (DWORD flags : {0u, VIDEOMODE_WITH_REFRESH}) {
      const DWORD count = D3DXQueryVideoModeCount(description.handle, flags);
      for (DWORD index = 0; index < count; ++index) {
        VideoMode mode = {};
        EXPECT_EQ(D3DXGetVideoMode(description.handle, flags, index, &mode), RESULT_OK);
        device.modes[flags].push_back(mode);
      }
    }
    devices.push_back(device);
  }
  return devices;
}

// One run of a program that uses the layer, as the set-up utility makes it.
LayerRun RunLayer() {
  sim::ResetCalls();
  LayerRun run;
  // Under a memory shortage either call may fail; the run then shows no build.
  if (D3DXInitialize() == RESULT_OK && D3DXQueryDeviceCount() != 0) {
    run.built = true;
    run.devices = DevicesOfTheLayer();
    const CHelInfo& hel = *g_pD3duGlobals->helInfo;
    run.helCaps = BytesOf(&hel.helCaps, sizeof(DDCAPS));
    run.records[0] = RecordOf(hel.rgbInfo);
    run.records[1] = RecordOf(hel.refInfo);
    run.records[2] = RecordOf(hel.nullInfo);
  }
  run.directDrawObjects = sim::CallCount("DirectDrawCreateEx");
  run.surfaces = sim::CallCount("CreateSurface");
  run.rasterizerDevices = sim::CallCount("CreateDevice");
  if (g_pD3duGlobals != nullptr) {
    EXPECT_EQ(D3DXUninitialize(), RESULT_OK);
  }
  return run;
}

std::vector<Format> Reversed(std::vector<Format> formats) {
  std::reverse(formats.begin(), formats.end());
  return formats;
}

std::vector<Format> Sorted(std::vector<Format> formats) {
  std::sort(formats.begin(), formats.end(), [](const Format& a, const Format& b) {
    return std::tie(a.code, a.flags, a.pixelFormat) < std::tie(b.code, b.flags, b.pixelFormat);
  });
  return formats;
}

// The software rasterizer information of `later` is that of `first`; lists
// loaded from the cache run in reverse of the measured lists stored.
void ExpectSameSoftwareInformation(const LayerRun& first, const LayerRun& later, bool loaded) {
  EXPECT_EQ(later.helCaps, first.helCaps);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(::testing::Message() << "record " << i);
    const Record& a = first.records[i];
    const Record& b = later.records[i];
    ASSERT_EQ(b.present, a.present);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.complete, 1u * a.present);
    EXPECT_EQ(b.caps, a.caps);
    if (loaded) {
      EXPECT_EQ(b.formats, Reversed(a.formats));
    } else {
      EXPECT_EQ(Sorted(b.formats), Sorted(a.formats));
    }
  }
}

// --- The file ------------------------------------------------------------

// The newest child of `parent` with `tag`; the test stops when there is none.
uint32_t ChildOf(const Bytes& file, uint32_t parent, uint32_t tag) {
  for (uint32_t child : cache_bytes::ChildrenOf(file, parent)) {
    if (Word(file, child + cache_bytes::kTagAt) == tag) return child;
  }
  ADD_FAILURE() << "no child with tag 0x" << std::hex << tag << " under " << std::dec << parent;
  return 0;
}

struct Layout {
  uint32_t version;
  uint32_t software;
  uint32_t caps;
  uint32_t rgb;
  uint32_t reference;
  uint32_t formats;
};

Layout LayoutOf(const Bytes& file) {
  Layout layout = {};
  layout.version = ChildOf(file, kRoot, chunk_tags::kVersion);
  layout.software = ChildOf(file, layout.version, chunk_tags::kSoftware);
  layout.caps = ChildOf(file, layout.software, chunk_tags::kDirectDrawCaps);
  layout.rgb = ChildOf(file, layout.software, chunk_tags::kDeviceRgb);
  layout.reference = ChildOf(file, layout.software, chunk_tags::kDeviceReference);
  layout.formats = ChildOf(file, layout.version, chunk_tags::kFormats);
  return layout;
}

uint32_t PayloadLength(const Bytes& file, uint32_t chunk) { return Word(file, chunk + kPayloadLengthAt); }

// A chunk another program sharing the file adds.
uint32_t AppendLinked(Bytes* file, uint32_t parent, uint32_t tag, const std::string& payload) {
  return cache_bytes::AppendLinked(file, parent, tag, Bytes(payload.begin(), payload.end()));
}

class CacheScenarioTest : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    host::SetWindowsDirectory(dir_.path().string());
  }

  void TearDown() override {
    LayerFixture::TearDown();
    host::SetWindowsDirectory("");
  }

  Bytes FileBytes() const { return test_support::ReadFileBytes(path_); }

  void WriteFile(const Bytes& bytes) const { ASSERT_TRUE(test_support::WriteFileBytes(path_, bytes)); }

  // The first run on a machine without a cache; the test stops unless it
  // measured and stored.
  LayerRun FirstRun() {
    fs::remove(path_);
    LayerRun run = RunLayer();
    EXPECT_TRUE(run.built);
    EXPECT_TRUE(fs::exists(path_));
    return run;
  }

  const test_support::ScratchFolder dir_{"cache_scenario"};
  const std::string path_ = (dir_ / "d3dx.dat").string();
};

TEST_F(CacheScenarioTest, FirstRunStoresWhatItMeasuredAndTheNextOnlyLoads) {
  const LayerRun first = FirstRun();
  EXPECT_GT(first.rasterizerDevices, 0u);
  EXPECT_GT(first.surfaces, 0u);
  const Bytes stored = FileBytes();
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.size() % 4096, 0u);
  const Layout layout = LayoutOf(stored);
  EXPECT_NE(layout.caps, 0u);
  EXPECT_NE(ChildOf(stored, layout.software, chunk_tags::kDeviceNull), 0u);

  for (int later = 2; later <= 3; ++later) {
    SCOPED_TRACE(::testing::Message() << "run " << later);
    const LayerRun run = RunLayer();
    ASSERT_TRUE(run.built);
    // The default machine reports one driver; its DirectDraw object is the
    // enumeration's, and no other is made.
    EXPECT_EQ(run.directDrawObjects, 1u);
    EXPECT_EQ(run.surfaces, 0u);
    EXPECT_EQ(run.rasterizerDevices, 0u);
    EXPECT_EQ(FileBytes(), stored) << "a run that measured nothing writes nothing";
    EXPECT_EQ(run.devices, first.devices);
    ExpectSameSoftwareInformation(first, run, true);
  }
}

TEST_F(CacheScenarioTest, EveryMachineReportsTheSameDevicesFromTheCache) {
  const struct {
    const char* machine;
    uint64_t reports;  // drivers the machine reports, each opened once
  } machines[] = {{"formats", 1}, {"two_adapters", 3}, {"handles", 2}, {"reference_not_created", 1}};
  for (const auto& [machine, reports] : machines) {
    SCOPED_TRACE(machine);
    UseMachine(machine);
    const LayerRun first = FirstRun();
    const Bytes stored = FileBytes();
    const LayerRun later = RunLayer();
    ASSERT_TRUE(later.built);
    EXPECT_EQ(later.devices, first.devices);
    EXPECT_EQ(FileBytes(), stored);
    ExpectSameSoftwareInformation(first, later, true);
    if (std::string(machine) == "reference_not_created") {
      // The rasterizer whose device could not be made is tried on every run,
      // and with nothing measured nothing is written.
      EXPECT_FALSE(first.records[1].present);
      EXPECT_EQ(later.rasterizerDevices, 1u);
      EXPECT_EQ(later.directDrawObjects, reports + 1);
    } else {
      EXPECT_EQ(later.rasterizerDevices, 0u);
      EXPECT_EQ(later.directDrawObjects, reports);
    }
  }
}

// Damage as it may come to a file the layer wrote: each found while the
// cache is read deletes it, and the same run measures everything and
// stores it afresh, so the file comes out as the first run wrote it.
TEST_F(CacheScenarioTest, DamagedCacheIsReplacedWithinTheSameRun) {
  const LayerRun first = FirstRun();
  const Bytes stored = FileBytes();
  const Layout at = LayoutOf(stored);
  const uint32_t rgbFormats = static_cast<uint32_t>(first.records[0].formats.size());
  ASSERT_GT(rgbFormats, 1u);
  const uint32_t referenceLength = PayloadLength(stored, at.reference);
  const uint32_t lastReference = at.reference + kChunkHeaderSize + referenceLength - 4;
  const uint32_t someFormat = Word(stored, lastReference);

  const struct {
    const char* name;
    uint32_t at;
    uint32_t value;
  } damage[] = {
      {"caps packing cut short", at.caps + kPayloadLengthAt, 3},
      {"3 bytes after the packed caps", at.caps + kPayloadLengthAt, PayloadLength(stored, at.caps) - 1},
      {"5 bytes after the packed caps", at.caps + kPayloadLengthAt, PayloadLength(stored, at.caps) + 1},
      {"1 byte after the last format reference", at.rgb + kPayloadLengthAt, PayloadLength(stored, at.rgb) - 3},
      {"2 bytes after the last format reference", at.rgb + kPayloadLengthAt, PayloadLength(stored, at.rgb) - 2},
      {"3 bytes after the last format reference", at.rgb + kPayloadLengthAt, PayloadLength(stored, at.rgb) - 1},
      {"format record of 7 bytes", someFormat + kPayloadLengthAt, 7},
      // The packed pixel format starts with its flag byte, then the size byte 32.
      {"pixel format of size 31", someFormat + kChunkHeaderSize + 8, Word(stored, someFormat + kChunkHeaderSize + 8) - 0x100},
      {"format reference past the used end", lastReference, 0xFFFFFFF0u},
      {"SW child past the used end", at.software + cache_bytes::kFirstChildAt, Word(stored, kUsedEndAt) - 4},
  };
  ASSERT_EQ(stored[someFormat + kChunkHeaderSize + 9], 32);
  for (const auto& d : damage) {
    SCOPED_TRACE(d.name);
    Bytes damaged = stored;
    PutWord(&damaged, d.at, d.value);
    WriteFile(damaged);
    const LayerRun run = RunLayer();
    ASSERT_TRUE(run.built);
    EXPECT_EQ(run.devices, first.devices);
    EXPECT_EQ(run.rasterizerDevices, first.rasterizerDevices) << "everything measured again";
    EXPECT_EQ(run.surfaces, first.surfaces);
    ExpectSameSoftwareInformation(first, run, false);
    EXPECT_EQ(FileBytes(), stored);
  }
}

TEST_F(CacheScenarioTest, RecordNamedInTheCacheKeepsThatName) {
  const LayerRun first = FirstRun();
  Bytes file = FileBytes();
  const Layout at = LayoutOf(file);
  const uint32_t strings = AppendLinked(&file, at.version, chunk_tags::kStrings, "");
  const uint32_t name = AppendLinked(&file, strings, chunk_tags::kString, "Vendor Emulation");
  // The name reference comes after the packed caps, before the k references.
  const uint32_t k = static_cast<uint32_t>(first.records[0].formats.size());
  const uint32_t nameReference = at.rgb + kChunkHeaderSize + PayloadLength(file, at.rgb) - 4 - 4 * k;
  ASSERT_EQ(Word(file, nameReference), 0u);
  PutWord(&file, nameReference, name);
  WriteFile(file);

  const LayerRun run = RunLayer();
  ASSERT_TRUE(run.built);
  EXPECT_EQ(run.rasterizerDevices, 0u);
  EXPECT_EQ(run.records[0].name, "Vendor Emulation");
  EXPECT_EQ(run.records[1].name, first.records[1].name);
  ASSERT_EQ(run.devices.size(), first.devices.size());
  for (size_t i = 0; i < run.devices.size(); ++i) {
    const DeviceDescription& d = run.devices[i].description;
    if (d.hardwareLevel == LEVEL_SW_RGB) {
      EXPECT_STREQ(d.name, "Primary Display Driver \\ Vendor Emulation");
    } else {
      EXPECT_STREQ(d.name, first.devices[i].description.name);
    }
  }
  EXPECT_EQ(FileBytes(), file);
}

// While one process holds d3dx.dat, another builds the same devices without
// it, measuring, and leaves the file to its holder.
TEST_F(CacheScenarioTest, CacheHeldByAnotherProcessIsNeitherWaitedForNorTouched) {
  const LayerRun first = FirstRun();
  const Bytes stored = FileBytes();
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "a stored cache" : "no cache yet");
    if (existing) {
      WriteFile(stored);
    } else {
      fs::remove(path_);
    }
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    ASSERT_NE(holder, -1);
    if (holder == 0) {
      CCacheFile cache;
      const char opened = cache.Open(path_.c_str()) == S_OK ? 1 : 0;
      char go = 0;
      const bool ok = write(ready[1], &opened, 1) == 1 && read(release[0], &go, 1) == 1;
      cache.Close();
      _exit(ok ? 0 : 1);
    }
    char opened = 0;
    ASSERT_EQ(read(ready[0], &opened, 1), 1);
    ASSERT_EQ(opened, 1) << "the holder could not open the file";
    const Bytes held = FileBytes();

    const LayerRun run = RunLayer();

    EXPECT_EQ(write(release[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);

    ASSERT_TRUE(run.built);
    EXPECT_EQ(run.devices, first.devices);
    EXPECT_EQ(run.rasterizerDevices, first.rasterizerDevices) << "measured without the cache";
    ExpectSameSoftwareInformation(first, run, false);
    EXPECT_EQ(FileBytes(), held);
    if (existing) {
      EXPECT_EQ(held, stored);
    }
  }
}

TEST_F(CacheScenarioTest, WindowsDirectoryThatCannotHoldTheCacheStillBuilds) {
  const LayerRun first = FirstRun();
  // 247 characters: with "\d3dx.dat" and the terminator one more than 256.
  const std::string base = dir_.path().string() + "/";
  const std::string tooLong = base + std::string(247 - base.size(), 'l');
  fs::create_directories(tooLong);
  for (const std::string& directory : {std::string(), tooLong}) {
    SCOPED_TRACE(directory.empty() ? "no Windows directory" : "247 characters");
    host::SetWindowsDirectory(directory);
    const LayerRun run = RunLayer();
    ASSERT_TRUE(run.built);
    EXPECT_EQ(run.devices, first.devices);
    EXPECT_EQ(run.rasterizerDevices, first.rasterizerDevices);
    ExpectSameSoftwareInformation(first, run, false);
  }
  EXPECT_TRUE(fs::is_empty(tooLong));
}

// A shortage while the cache is read leaves a record with part of its
// formats; the build must measure that record again, never use it.
TEST_F(CacheScenarioTest, RecordCutShortByAShortageIsMeasuredAgain) {
  const LayerRun first = FirstRun();
  const Bytes stored = FileBytes();
  uint64_t allocations = 0;
  {
    d3du_testing::ScopedAllocationFault counting;
    RunLayer();
    allocations = counting.allocations();
  }
  // The read allocates each record, then each of its formats.
  uint64_t readAllocations = 0;
  for (const Record& record : first.records) readAllocations += record.present + record.formats.size();

  uint64_t measuredAgain = 0;
  for (uint64_t failAt = 1; failAt <= allocations; ++failAt) {
    SCOPED_TRACE(::testing::Message() << "allocation " << failAt);
    LayerRun run;
    {
      d3du_testing::ScopedAllocationFault fault(failAt);
      run = RunLayer();
    }
    EXPECT_EQ(FileBytes(), stored);
    if (!run.built) continue;  // a shortage outside the read fails the build
    EXPECT_EQ(run.devices, first.devices);
    ExpectSameSoftwareInformation(first, run, false);
    if (run.rasterizerDevices != 0) ++measuredAgain;
  }
  EXPECT_EQ(measuredAgain, readAllocations);
}

// --- Files that are not what their name says -------------------------------

// Whatever stands under the cache's name, the layer builds the same devices
// and never writes into a file it did not create.
TEST_F(CacheScenarioTest, ForeignFilesUnderTheCacheNameAreNeverWrittenInto) {
  const LayerRun first = FirstRun();
  const Bytes stored = FileBytes();
  const std::string stranger = (dir_ / "stranger.bin").string();
  const Bytes strangerBytes(10000, 0xAB);
  const auto writeStranger = [&](const Bytes& bytes) {
    ASSERT_TRUE(test_support::WriteFileBytes(stranger, bytes));
  };
  const auto strangerBytesNow = [&] { return test_support::ReadFileBytes(stranger); };
  enum class After { kFreshCache, kStoredThroughTheLink, kNoCache };
  const struct {
    const char* name;
    std::function<void()> plant;
    After after;
  } cases[] = {
      {"a link to a stranger's file",
       [&] { writeStranger(strangerBytes); fs::create_symlink(stranger, path_); }, After::kFreshCache},
      {"a link to a stranger's empty file",
       [&] { writeStranger({}); fs::create_symlink(stranger, path_); }, After::kFreshCache},
      {"a link to nothing", [&] { fs::create_symlink(dir_ / "nothing", path_); }, After::kFreshCache},
      {"a link to a cache", [&] { writeStranger(stored); fs::create_symlink(stranger, path_); },
       After::kStoredThroughTheLink},
      {"a sparse 4 GiB file",
       [&] { WriteFile({}); fs::resize_file(path_, (uint64_t{1} << 32) + 7); }, After::kFreshCache},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0); }, After::kNoCache},
      {"a folder", [&] { fs::create_directory(path_); }, After::kNoCache},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", path_); }, After::kNoCache},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    fs::remove(stranger, ignored);
    c.plant();
    const fs::file_status planted = fs::symlink_status(path_);
    const Bytes strangerBefore = strangerBytesNow();

    const LayerRun run = RunLayer();
    ASSERT_TRUE(run.built);
    EXPECT_EQ(run.devices, first.devices);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "d3dx.dat" || name == "stranger.bin") << name << " left behind";
    }
    switch (c.after) {
      case After::kFreshCache:
        EXPECT_EQ(strangerBytesNow(), strangerBefore);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path_))) << "the link is replaced";
        EXPECT_EQ(FileBytes(), stored) << "measured and stored afresh";
        break;
      case After::kStoredThroughTheLink:
        EXPECT_EQ(run.rasterizerDevices, 0u);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path_)));
        EXPECT_EQ(strangerBytesNow(), stored);
        break;
      case After::kNoCache:
        EXPECT_EQ(run.rasterizerDevices, first.rasterizerDevices) << "measured without a cache";
        EXPECT_EQ(fs::symlink_status(path_).type(), planted.type()) << "left as it was";
        break;
    }
  }
}

// A full disk fails the mapping that would grow the file; the layer then
// runs without the cache, and a later run with room stores it.
TEST_F(CacheScenarioTest, FullDiskLeavesTheLayerWithoutACache) {
  const LayerRun first = FirstRun();
  const Bytes stored = FileBytes();
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "a cache that must grow to be mapped" : "no cache yet");
    Bytes start = stored;
    if (existing) {
      // A file with only the header: the first write must grow it past 4096.
      start = Bytes(stored.begin(), stored.begin() + cache_bytes::kHeaderSize);
      PutWord(&start, kRootFirstChildAt, 0);
      PutWord(&start, kUsedEndAt, cache_bytes::kHeaderSize);
      WriteFile(start);
    } else {
      fs::remove(path_);
    }
    host::FailPosixCall(host::PosixCall::kFallocate, 1, ENOSPC, /*persistent=*/true);
    const LayerRun run = RunLayer();
    host::ClearPosixFaults();
    ASSERT_TRUE(run.built);
    EXPECT_EQ(run.devices, first.devices);
    ExpectSameSoftwareInformation(first, run, false);
    const LayerRun later = RunLayer();
    ASSERT_TRUE(later.built);
    EXPECT_EQ(later.devices, first.devices);
    EXPECT_EQ(FileBytes().size() % 4096, 0u);
    EXPECT_TRUE(cache_view::ViewCache(FileBytes().data(), FileBytes().size()).damage.empty());
  }
}

// --- A write cut short ----------------------------------------------------

// The records of two runs agree, whichever of them measured and which
// loaded (a loaded list runs in reverse).
void ExpectSameRecords(const LayerRun& expected, const LayerRun& run) {
  EXPECT_EQ(run.helCaps, expected.helCaps);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(::testing::Message() << "record " << i);
    ASSERT_EQ(run.records[i].present, expected.records[i].present);
    EXPECT_EQ(run.records[i].name, expected.records[i].name);
    EXPECT_EQ(run.records[i].caps, expected.records[i].caps);
    EXPECT_EQ(Sorted(run.records[i].formats), Sorted(expected.records[i].formats));
  }
}

bool HeaderPassesTheCheck(const Bytes& file) {
  using cache_bytes::kHeaderSize;
  using cache_bytes::kSignature;
  if (file.size() < kHeaderSize || !std::equal(std::begin(kSignature), std::end(kSignature), file.begin())) {
    return false;
  }
  const uint32_t usedEnd = Word(file, kUsedEndAt);
  return Word(file, cache_bytes::kRootTagAt) == 0 && Word(file, cache_bytes::kRootPayloadLengthAt) == 16 &&
         usedEnd >= kHeaderSize && usedEnd <= file.size();
}

// Runs the layer in a child process that is killed just before its n-th
// store into d3dx.dat. False when the run made fewer stores than n and so
// ended on its own.
bool RunKilledBeforeStore(uint64_t n) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    static uint64_t remaining;
    remaining = n;
    cache_testing::g_storeObserver = [] {
      if (--remaining == 0) kill(getpid(), SIGKILL);
    };
    RunLayer();
    _exit(0);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return false;
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  return true;
}

// Stops a run at each of its stores into the file in turn. Whatever a kill
// leaves is either a cache the viewer finds no damage in, or a file whose
// header fails the check and is replaced; the next run reports what an
// uninterrupted run reports and leaves a whole cache that the run after it
// only loads.
TEST_F(CacheScenarioTest, RunKilledAtAnyStoreLeavesAFileTheNextRunUsesOrRebuilds) {
  const struct {
    const char* name;
    const char* startMachine;  // writes the file the swept run starts from; null: none
    const char* machine;
  } sweeps[] = {{"a first run", nullptr, "formats"},
                {"a run adding records to a file", "two_adapters", "formats"}};
  for (const auto& sweep : sweeps) {
    SCOPED_TRACE(sweep.name);
    fs::remove(path_);
    if (sweep.startMachine != nullptr) {
      UseMachine(sweep.startMachine);
      ASSERT_TRUE(RunLayer().built);
    }
    const Bytes start = fs::exists(path_) ? FileBytes() : Bytes();
    UseMachine(sweep.machine);
    const LayerRun expected = RunLayer();
    ASSERT_TRUE(expected.built);
    ASSERT_GT(expected.rasterizerDevices, 0u) << "the swept run must measure and store";

    uint64_t stops = 0;
    for (uint64_t n = 1;; ++n) {
      SCOPED_TRACE(::testing::Message() << "killed before store " << n);
      if (start.empty()) {
        fs::remove(path_);
      } else {
        WriteFile(start);
      }
      if (!RunKilledBeforeStore(n)) break;
      ++stops;
      const Bytes left = fs::exists(path_) ? FileBytes() : Bytes();
      if (HeaderPassesTheCheck(left)) {
        const cache_view::CacheReport report = cache_view::ViewCache(left.data(), left.size());
        EXPECT_TRUE(report.damage.empty()) << report.damage.front().field << ": " << report.damage.front().fault;
      }

      const LayerRun next = RunLayer();
      ASSERT_TRUE(next.built);
      EXPECT_EQ(next.devices, expected.devices);
      ExpectSameRecords(expected, next);
      const Bytes rebuilt = FileBytes();
      EXPECT_TRUE(cache_view::ViewCache(rebuilt.data(), rebuilt.size()).damage.empty());

      const LayerRun after = RunLayer();
      EXPECT_EQ(after.rasterizerDevices, 0u) << "the next run left the cache whole";
      EXPECT_EQ(after.surfaces, 0u);
      EXPECT_EQ(FileBytes(), rebuilt);
      if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(stops, 0u);
    std::printf("%s: %llu stop points\n", sweep.name, static_cast<unsigned long long>(stops));
  }
}

// --- A user who cannot write the Windows directory -------------------------

// The Windows directory as a standard user meets it: its files may be read,
// none written, created or deleted. Their own d3dx.dat then lives in their
// local application data folder.
class StandardUserCacheTest : public CacheScenarioTest {
 protected:
  void SetUp() override {
    CacheScenarioTest::SetUp();
    host::SetLocalAppDataDirectory(appData_.path().string());
  }

  void TearDown() override {
    host::SetReadOnlyDirectory("");
    host::SetLocalAppDataDirectory("");
    CacheScenarioTest::TearDown();
  }

  void AsStandardUser() const { host::SetReadOnlyDirectory(dir_.path().string()); }
  Bytes UserFileBytes() const { return test_support::ReadFileBytes(userPath_); }

  const test_support::ScratchFolder appData_{"local_appdata"};
  const std::string userPath_ = (appData_ / "D3DX" / "d3dx.dat").string();
};

TEST_F(StandardUserCacheTest, WithoutASharedFileTheUsersOwnServesFromTheSecondStart) {
  AsStandardUser();
  const LayerRun first = RunLayer();
  ASSERT_TRUE(first.built);
  EXPECT_GT(first.rasterizerDevices, 0u);
  EXPECT_FALSE(fs::exists(path_));
  const Bytes stored = UserFileBytes();
  ASSERT_FALSE(stored.empty()) << "nothing stored in " << userPath_;
  const CCacheUse& use = LastCacheUse();
  EXPECT_EQ(use.windowsResult, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  EXPECT_STREQ(use.windowsPath, (dir_.path().string() + "\\d3dx.dat").c_str());
  EXPECT_TRUE(use.userTried);
  EXPECT_EQ(use.userResult, S_OK);

  const LayerRun second = RunLayer();
  ASSERT_TRUE(second.built);
  EXPECT_EQ(second.surfaces, 0u);
  EXPECT_EQ(second.rasterizerDevices, 0u);
  EXPECT_EQ(UserFileBytes(), stored);
  EXPECT_EQ(second.devices, first.devices);
  ExpectSameSoftwareInformation(first, second, true);
}

TEST_F(StandardUserCacheTest, CompleteSharedFileIsUsedAndNotCopied) {
  const LayerRun first = FirstRun();
  const Bytes shared = FileBytes();
  AsStandardUser();
  const LayerRun run = RunLayer();
  ASSERT_TRUE(run.built);
  EXPECT_EQ(run.surfaces, 0u);
  EXPECT_EQ(run.rasterizerDevices, 0u);
  ExpectSameSoftwareInformation(first, run, true);
  EXPECT_EQ(FileBytes(), shared);
  EXPECT_FALSE(fs::exists(userPath_)) << "the shared file held everything";
  EXPECT_TRUE(LastCacheUse().windowsReadTried);
  EXPECT_EQ(LastCacheUse().windowsReadResult, S_OK);
  EXPECT_FALSE(LastCacheUse().userTried);
}

// A shared file written before the null rasterizer was stored (its record
// unlinked here) lacks that record: only it is measured, and the user keeps
// it.
TEST_F(StandardUserCacheTest, WhatTheSharedFileLacksIsMeasuredAndKeptByTheUser) {
  const LayerRun first = FirstRun();
  Bytes shared = FileBytes();
  const Layout at = LayoutOf(shared);
  const uint32_t null = ChildOf(shared, at.software, chunk_tags::kDeviceNull);
  ASSERT_EQ(Word(shared, at.software + cache_bytes::kFirstChildAt), null) << "the newest record";
  PutWord(&shared, at.software + cache_bytes::kFirstChildAt, Word(shared, null + cache_bytes::kNextSiblingAt));
  WriteFile(shared);
  AsStandardUser();

  const LayerRun run = RunLayer();
  ASSERT_TRUE(run.built);
  EXPECT_GT(run.rasterizerDevices, 0u);
  EXPECT_LT(run.rasterizerDevices, first.rasterizerDevices) << "what the shared file held was measured";
  EXPECT_EQ(FileBytes(), shared);
  const Bytes user = UserFileBytes();
  ASSERT_FALSE(user.empty());
  EXPECT_EQ(LayoutOf(user).caps != 0, true);

  const LayerRun again = RunLayer();
  EXPECT_EQ(again.rasterizerDevices, 0u);
  EXPECT_EQ(again.surfaces, 0u);
  ExpectSameSoftwareInformation(first, again, true);
  EXPECT_EQ(UserFileBytes(), user);
  EXPECT_EQ(FileBytes(), shared);
}

TEST_F(StandardUserCacheTest, DamagedSharedFileIsLeftAloneAndTheUsersServes) {
  const LayerRun first = FirstRun();
  Bytes damaged = FileBytes();
  const Layout at = LayoutOf(damaged);
  PutWord(&damaged, at.caps + kPayloadLengthAt, 3);
  WriteFile(damaged);
  AsStandardUser();
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(::testing::Message() << "start " << start);
    const LayerRun run = RunLayer();
    ASSERT_TRUE(run.built);
    EXPECT_EQ(run.rasterizerDevices, start == 1 ? first.rasterizerDevices : 0u);
    ExpectSameSoftwareInformation(first, run, start == 2);
    EXPECT_EQ(FileBytes(), damaged) << "not this user's to mend or delete";
    EXPECT_TRUE(fs::exists(userPath_));
  }
}

// The layer's folder in local application data taken by something that is
// not a folder of the user's: nothing is written through it or over it, and
// the run goes on measuring without a cache.
TEST_F(StandardUserCacheTest, FolderNameTakenByALinkOrAFileIsNotWrittenThrough) {
  const test_support::ScratchFolder elsewhere{"elsewhere"};
  const fs::path folder = appData_ / "D3DX";
  const struct {
    const char* what;
    std::function<void()> take;
  } cases[] = {
      {"a link to another folder", [&] { fs::create_directory_symlink(elsewhere.path(), folder); }},
      {"a file", [&] { std::ofstream(folder) << "someone's"; }},
  };
  for (const auto& taken : cases) {
    SCOPED_TRACE(taken.what);
    fs::remove_all(folder);
    taken.take();
    AsStandardUser();
    const LayerRun run = RunLayer();
    ASSERT_TRUE(run.built);
    EXPECT_GT(run.rasterizerDevices, 0u);
    EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "written through the link";
    EXPECT_TRUE(fs::is_symlink(folder) || fs::is_regular_file(folder));
    EXPECT_TRUE(LastCacheUse().userTried);
    EXPECT_EQ(LastCacheUse().userResult, HRESULT_FROM_WIN32(ERROR_DIRECTORY));
    EXPECT_FALSE(fs::exists(path_));
  }
}

}  // namespace
