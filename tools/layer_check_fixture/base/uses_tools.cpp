#include "tools/builder.h"
