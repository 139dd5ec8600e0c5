// Internal to the substitute platform: where each POSIX call asks whether a
// test has planned its failure.
#ifndef PLATFORM_LINUX_POSIX_FAULTS_H_
#define PLATFORM_LINUX_POSIX_FAULTS_H_

#include "host_settings.h"

namespace host {

// Counts one call of `call`; returns the errno value it is to fail with, or
// 0 when it is to run.
int TakePosixFault(PosixCall call);

}  // namespace host

#endif  // PLATFORM_LINUX_POSIX_FAULTS_H_
