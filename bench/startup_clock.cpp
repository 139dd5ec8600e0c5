/*
 * Reads a high-resolution clock and splits the time of a run among the platform calls made in it.
 * BeginBreakdown names the table to fill, and each CallTimer then charges its scope to one entry,
 * less the timers that ran inside it. The open timers pass nested time to one another through one
 * global sum, so they must end in the reverse order of their start, as block scopes do.
 */
#include "bench/startup_clock.h"

#ifdef _WIN32
#include "platform/platform.h"
#else
#include <chrono>
#endif

namespace startup_bench {

#ifdef _WIN32
double Now() {
  // Worked out on the first call only, as the counter's frequency stays fixed while the system
  // runs. At 10,000,000 counts a second, a counter of 25,000,000 gives 2.5.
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

namespace {

Breakdown* g_breakdown = nullptr;  // the run being timed; none outside one
double g_nestedSeconds = 0;        // time of the calls nested in the open one

}  // namespace

void BeginBreakdown(Breakdown* breakdown) {
  g_breakdown = breakdown;
  g_nestedSeconds = 0;
}

void EndBreakdown() { g_breakdown = nullptr; }

// Sets aside what the enclosing timer has gathered so far and starts an empty sum for this call's
// own children.
CallTimer::CallTimer(Call call) : call(call), start(Now()), outerNested(g_nestedSeconds) {
  g_nestedSeconds = 0;
}

// The parent gets this call's whole time, children included. If a 10 ms call holds calls of 3 and
// 2 ms, the sum goes from 3 to 5, the outer call is charged 5, and its own parent sees 10.
CallTimer::~CallTimer() {
  const double elapsed = Now() - start;
  if (g_breakdown != nullptr) g_breakdown->seconds[call] += elapsed - g_nestedSeconds;
  g_nestedSeconds = outerNested + elapsed;
}

}  // namespace startup_bench
