// The software rasterizer records of d3dx.dat, read into and written from a
// CHelInfo: functions over the container, which knows chunks and nothing of
// what they hold. None of them throws; damage met in a record discards the
// file as the container's own accessors do.
#ifndef HEL_HEL_RECORDS_H_
#define HEL_HEL_RECORDS_H_

#include <cstdint>

#include "cache/cache_file.h"
#include "hel/hel_info.h"
#include "hel/surface_format_list.h"
#include "platform/platform.h"

// Loads helCaps and the records of rasterizers that are marked available
// and still missing (each with caps, formats and complete = 1). Returns
// S_OK; S_FALSE when the file holds no software rasterizer information;
// E_FAIL when no file is open, or when damage was found (the file is then
// deleted, helCaps marked not filled and all three records freed);
// RESULT_NULL_POINTER; RESULT_OUT_OF_MEMORY (records loaded so far stay,
// the one being loaded keeps complete = 0).
HRESULT ReadHelInfo(CCacheFile* file, CHelInfo* helInfo);
// Stores helCaps and the records of available rasterizers that the file
// does not hold yet; a stored record is never replaced. Returns S_OK;
// E_INVALIDARG for null; E_FAIL when no file is open; RESULT_OUT_OF_MEMORY
// when a chunk cannot be appended (chunks appended before stay).
HRESULT WriteHelInfo(CCacheFile* file, const CHelInfo* helInfo);

// Unpacks the DDCAPS record of `chunk` into *caps; damage discards the file.
HRESULT ReadCapsChunk(CCacheFile* file, DWORD chunk, DDCAPS* caps);
// Unpacks the device record of `chunk` into *record: its caps, its name
// when it has none yet and the record names one, and its formats, added at
// the head of its list (so a list loads in reverse of its stored order).
HRESULT ReadDeviceChunk(CCacheFile* file, DWORD chunk, CSwDeviceInfo* record);
// Append an unlinked record and return its offset, or 0.
DWORD WriteCapsChunk(CCacheFile* file, DWORD tag, const DDCAPS& caps);
DWORD WriteDeviceChunk(CCacheFile* file, DWORD tag, const D3DDEVICEDESC7& caps,
                       const CSurfaceFormatList& formats);
// The pooled FMT chunk holding `node`'s record, appended when no equal
// record is pooled yet; 0 on failure.
DWORD AddFormatChunk(CCacheFile* file, const CSurfaceFormatNode* node);

#endif  // HEL_HEL_RECORDS_H_
