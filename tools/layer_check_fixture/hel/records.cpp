// Fine: a lower layer and its own folder.
#include "cache/container.h"
#include "hel/other.h"
