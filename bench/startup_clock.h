// The start-up benchmark's clock: the platform's own high-resolution counter
// on Windows, the steady clock natively, and the breakdown of a timed run by
// platform call.
#ifndef BENCH_STARTUP_CLOCK_H_
#define BENCH_STARTUP_CLOCK_H_

namespace startup_bench {

// Seconds since an arbitrary start; only differences mean anything.
double Now();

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

extern const char* const kCallNames[kCallCount];

struct Breakdown {
  double seconds[kCallCount] = {};
};

// Between the two, CallTimers charge `breakdown`; outside, they charge
// nothing. One run at a time.
void BeginBreakdown(Breakdown* breakdown);
void EndBreakdown();

// Charges the time of one platform call, less its nested calls, to `call`.
class CallTimer {
 public:
  explicit CallTimer(Call call);
  ~CallTimer();
  CallTimer(const CallTimer&) = delete;
  CallTimer& operator=(const CallTimer&) = delete;

 private:
  Call call;
  double start;
  double outerNested;
};

}  // namespace startup_bench

#endif  // BENCH_STARTUP_CLOCK_H_
