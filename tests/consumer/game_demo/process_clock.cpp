/*
 * Subtracts the process's creation time from the current system time.
 */
#include "process_clock.h"

#include "platform/platform.h"

double MillisecondsSinceStart() {
  FILETIME created, exited, kernel, user, now;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  GetSystemTimeAsFileTime(&now);
  auto ticks = [](const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  // FILETIME counts 100-nanosecond units, 10000 to a millisecond: 25000 ticks give 2.5.
  return static_cast<double>(ticks(now) - ticks(created)) / 10000.0;
}
