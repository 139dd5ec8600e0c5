// Zero-suppressed packing of a capability block, against a plain copy of the
// same bytes: what storing a record in packed form costs over storing it as
// it is.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "cache/zero_packing.h"

namespace {

constexpr DWORD kBlockSize = 380;  // the emulation DDCAPS

// Shaped like the emulation capabilities a machine reports: the size word,
// a few capability words with a handful of bits each, some counts and the
// surface capability words, the rest zero. 35 non-zero bytes in all.
std::vector<uint8_t> CapabilityBlock() {
  std::vector<uint8_t> block(kBlockSize, 0);
  const struct {
    DWORD at;
    uint32_t value;
  } words[] = {
      {0, kBlockSize},  {4, 0x95C1F240u}, {8, 0x0A000210u}, {12, 0x00000201u},
      {16, 0x00007C6Du}, {20, 0x00000020u}, {28, 0x00000003u}, {60, 0x00000104u},
      {64, 0x00000104u}, {104, 0x00000001u}, {108, 0x00000001u}, {132, 0x10004272u},
      {172, 0x95C1F240u}, {248, 0x00000210u}, {324, 0x00007C6Du}, {376, 0x10004272u},
  };
  for (const auto& w : words) {
    for (int i = 0; i < 4; ++i) block[w.at + i] = static_cast<uint8_t>(w.value >> (8 * i));
  }
  return block;
}

DWORD PackedLength(const std::vector<uint8_t>& block) {
  DWORD length = 0;
  PackZeroSuppressed(nullptr, kUnboundedCapacity, &length, block.data(), kBlockSize);
  return length;
}

void BM_Pack(benchmark::State& state) {
  const std::vector<uint8_t> block = CapabilityBlock();
  std::vector<uint8_t> packed(PackedLength(block));
  for (auto _ : state) {
    DWORD length = 0;
    const HRESULT hr = PackZeroSuppressed(packed.data(), kUnboundedCapacity, &length,
                                          block.data(), kBlockSize);
    benchmark::DoNotOptimize(hr);
    benchmark::DoNotOptimize(packed.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBlockSize);
  state.counters["packed_bytes"] = static_cast<double>(packed.size());
}
BENCHMARK(BM_Pack);

void BM_Unpack(benchmark::State& state) {
  const std::vector<uint8_t> block = CapabilityBlock();
  std::vector<uint8_t> packed(PackedLength(block));
  PackZeroSuppressed(packed.data(), kUnboundedCapacity, nullptr, block.data(), kBlockSize);
  std::vector<uint8_t> out(kBlockSize);
  for (auto _ : state) {
    DWORD consumed = 0;
    const HRESULT hr = UnpackZeroSuppressed(out.data(), kBlockSize, packed.data(),
                                            static_cast<DWORD>(packed.size()), &consumed);
    benchmark::DoNotOptimize(hr);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  if (out != block) state.SkipWithError("unpacking did not give the block back");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBlockSize);
}
BENCHMARK(BM_Unpack);

// The baseline: the same 380 bytes stored as they are.
void BM_Memcpy(benchmark::State& state) {
  const std::vector<uint8_t> block = CapabilityBlock();
  std::vector<uint8_t> out(kBlockSize);
  for (auto _ : state) {
    benchmark::DoNotOptimize(block.data());
    std::memcpy(out.data(), block.data(), kBlockSize);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBlockSize);
}
BENCHMARK(BM_Memcpy);

}  // namespace
