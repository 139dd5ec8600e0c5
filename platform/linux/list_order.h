// The order of the platform's sorted lists, which a program also needs
// without a list: where a text would stand once added to one.
#ifndef PLATFORM_LINUX_LIST_ORDER_H_
#define PLATFORM_LINUX_LIST_ORDER_H_

#include "win32_types.h"

// Compares two texts as a sorted list orders them: without regard to case,
// punctuation before digits before letters, hyphens and apostrophes weighed
// only between otherwise equal texts. Bytes above 127 sort after the
// letters, by value. Negative, 0 or positive; a null text sorts first.
int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b);

#endif  // PLATFORM_LINUX_LIST_ORDER_H_
