/* The C interface in a translation unit of its own, built as strict C89 and
 * C99: a C game includes it first, before anything of ours. */
#include "enum/d3dx_c.h"

DWORD c_header_check_request(void) { return D3DX_DEFAULT; }
