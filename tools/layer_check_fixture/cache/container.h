// A container that reaches up into the rasterizer records.
#include <cstdint>

#include "hel/rasterizers.h"
