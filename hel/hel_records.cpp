// The software rasterizer records of d3dx.dat: the SW
// subtree with the emulation capabilities and one device record per
// rasterizer, and the FMTS pool of surface formats they share.
//
//   2D payload:   packed DDCAPS (380 bytes), name reference
//   3D* payload:  packed D3DDEVICEDESC7 (236 bytes), name reference,
//                 one FMT reference per format, list order from the head
//   FMT payload:  format code, format flags, packed DDPIXELFORMAT (32 bytes)
#include "hel/hel_records.h"

#include <cstring>

#include "base/d3dx_result.h"
#include "cache/chunk_tags.h"
#include "cache/coding.h"
#include "cache/zero_packing.h"
#include "hel/rasterizers.h"

namespace {

constexpr DWORD kReferenceSize = 4;

// The largest packed DDPIXELFORMAT: four flag bytes and every byte non-zero.
constexpr DWORD kMaxPackedPixelFormat = sizeof(DDPIXELFORMAT) / 8 + sizeof(DDPIXELFORMAT);
constexpr DWORD kMaxFormatRecord = 8 + kMaxPackedPixelFormat;
// A packed DDCAPS at its largest: one mask byte per 8-byte group, every byte kept.
constexpr DWORD kMaxPackedCaps = (sizeof(DDCAPS) + 7) / 8 + sizeof(DDCAPS);

DWORD PackedLength(const void* block, DWORD length) {
  DWORD packed = 0;
  PackZeroSuppressed(nullptr, kUnboundedCapacity, &packed, block, length);
  return packed;
}

// Appends an empty container chunk under `parent`; 0 on failure.
DWORD AppendLinkedContainer(CCacheFile* file, DWORD parent, uint32_t tag) {
  const DWORD chunk = file->AppendChunk(tag, 0);
  if (chunk == 0 || !file->LinkChild(parent, chunk)) return 0;
  return chunk;
}

// Loads what `software` holds into `helInfo`, newest child first, and stops
// at the first failure, which it returns.
HRESULT LoadSoftwareRecords(CCacheFile* file, DWORD software, CHelInfo* helInfo) {
  HRESULT result = S_OK;
  CChunkWalk walk(file, software);
  for (DWORD child = walk.Next(); child != 0; child = walk.Next()) {
    const uint32_t tag = file->GetChunkTag(child);
    if (tag == chunk_tags::kDirectDrawCaps) {
      const HRESULT read = ReadCapsChunk(file, child, &helInfo->helCaps);
      if (FAILED(read)) {
        result = read;
        break;
      }
      continue;
    }
    const Rasterizer* kind = FindRasterizerByRecordTag(tag);
    // Records of rasterizers not offered on this run stay in the file.
    if (kind == nullptr || helInfo->*kind->available == 0 || helInfo->*kind->record != nullptr) {
      continue;
    }
    CSwDeviceInfo* record = new CSwDeviceInfo;
    if (record == nullptr) {
      result = RESULT_OUT_OF_MEMORY;
      break;
    }
    helInfo->*kind->record = record;
    const HRESULT read = ReadDeviceChunk(file, child, record);
    if (FAILED(read)) {
      result = read;
      break;
    }
    record->complete = 1;
  }
  return result;
}

}  // namespace

HRESULT ReadHelInfo(CCacheFile* file, CHelInfo* helInfo) {
  if (helInfo == nullptr) return RESULT_NULL_POINTER;
  if (!file->IsOpen()) return E_FAIL;

  const DWORD version = file->FindVersionChunk();
  const DWORD software = version == 0 ? 0 : file->FindChild(version, chunk_tags::kSoftware);
  // Damage met on the way to SW counts as much as damage in a record.
  const HRESULT result = software == 0 ? S_FALSE : LoadSoftwareRecords(file, software, helInfo);
  if (file->IsDiscarded()) {
    // The file is gone: nothing read from it may be trusted, so all of it
    // is measured again and written to a fresh file.
    helInfo->helCaps.dwSize = 0;
    for (const Rasterizer& kind : kRasterizers) {
      delete (helInfo->*kind.record);
      helInfo->*kind.record = nullptr;
    }
    return E_FAIL;
  }
  return result;
}

HRESULT ReadCapsChunk(CCacheFile* file, DWORD chunk, DDCAPS* caps) {
  DWORD length = 0;
  const uint8_t* payload = file->GetChunkData(chunk, &length);
  if (payload == nullptr) return E_FAIL;
  DWORD consumed = 0;
  if (FAILED(UnpackZeroSuppressed(caps, sizeof(DDCAPS), payload, length, &consumed)) ||
      length - consumed != kReferenceSize) {
    file->Discard();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT ReadDeviceChunk(CCacheFile* file, DWORD chunk, CSwDeviceInfo* record) {
  DWORD length = 0;
  const uint8_t* payload = file->GetChunkData(chunk, &length);
  if (payload == nullptr) return E_FAIL;
  DWORD consumed = 0;
  if (FAILED(UnpackZeroSuppressed(&record->caps, sizeof(D3DDEVICEDESC7), payload, length,
                                  &consumed)) ||
      length - consumed < kReferenceSize) {
    file->Discard();
    return E_FAIL;
  }
  const uint8_t* cursor = payload + consumed;
  const uint8_t* const end = payload + length;
  uint32_t nameReference = 0;
  coding::GetFixed32(&cursor, end, &nameReference);

  if (record->name == nullptr && nameReference != 0) {
    // The device payload stays mapped: reading another chunk appends nothing.
    DWORD nameLength = 0;
    const uint8_t* text = file->GetChunkData(nameReference, &nameLength);
    if (text == nullptr) return E_FAIL;
    char* name = static_cast<char*>(D3duMalloc(static_cast<size_t>(nameLength) + 1));
    if (name == nullptr) return RESULT_OUT_OF_MEMORY;
    std::memcpy(name, text, nameLength);
    name[nameLength] = '\0';
    record->name = name;
  }

  uint32_t reference = 0;
  while (coding::GetFixed32(&cursor, end, &reference)) {
    if (reference == 0) continue;
    CSurfaceFormatNode* node = new CSurfaceFormatNode;
    if (node == nullptr) return RESULT_OUT_OF_MEMORY;
    DWORD formatLength = 0;
    const uint8_t* format = file->GetChunkData(reference, &formatLength);
    if (format == nullptr) {
      delete node;
      return E_FAIL;
    }
    const uint8_t* formatCursor = format;
    const uint8_t* const formatEnd = format + formatLength;
    uint32_t code = 0;
    uint32_t flags = 0;
    const bool decoded =
        coding::GetFixed32(&formatCursor, formatEnd, &code) &&
        coding::GetFixed32(&formatCursor, formatEnd, &flags) &&
        SUCCEEDED(UnpackZeroSuppressed(&node->pixelFormat, sizeof(DDPIXELFORMAT), formatCursor,
                                       static_cast<DWORD>(formatEnd - formatCursor), nullptr)) &&
        node->pixelFormat.dwSize == sizeof(DDPIXELFORMAT);
    if (!decoded) {
      delete node;
      file->Discard();
      return E_FAIL;
    }
    node->format = static_cast<int32_t>(code);
    node->formatFlags = flags;
    record->formats.AddHead(node);
  }
  if (cursor != end) {
    // One to three bytes after the last whole reference: not a record this
    // layer or any sharer writes.
    file->Discard();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT WriteHelInfo(CCacheFile* file, const CHelInfo* helInfo) {
  if (helInfo == nullptr) return E_INVALIDARG;
  if (!file->IsOpen()) return E_FAIL;

  const DWORD version = file->GetVersionChunk();
  if (version == 0) return RESULT_OUT_OF_MEMORY;
  DWORD software = file->FindChild(version, chunk_tags::kSoftware);
  if (software == 0) {
    software = AppendLinkedContainer(file, version, chunk_tags::kSoftware);
    if (software == 0) return RESULT_OUT_OF_MEMORY;
  }

  if (file->FindChild(software, chunk_tags::kDirectDrawCaps) == 0) {
    const DWORD caps = WriteCapsChunk(file, chunk_tags::kDirectDrawCaps, helInfo->helCaps);
    if (caps == 0) return RESULT_OUT_OF_MEMORY;
    if (!file->LinkChild(software, caps)) return RESULT_OUT_OF_MEMORY;
  }

  for (const Rasterizer& kind : kRasterizers) {
    const CSwDeviceInfo* record = helInfo->*kind.record;
    if (helInfo->*kind.available == 0 || record == nullptr) continue;
    if (file->FindChild(software, kind.recordTag) != 0) continue;
    const DWORD device = WriteDeviceChunk(file, kind.recordTag, record->caps, record->formats);
    if (device == 0) return RESULT_OUT_OF_MEMORY;
    if (!file->LinkChild(software, device)) return RESULT_OUT_OF_MEMORY;
  }
  return S_OK;
}

DWORD WriteCapsChunk(CCacheFile* file, DWORD tag, const DDCAPS& caps) {
  // Built whole before the append, which stores it ahead of the used end.
  uint8_t record[kMaxPackedCaps + kReferenceSize];
  DWORD packed = 0;
  if (FAILED(PackZeroSuppressed(record, kMaxPackedCaps, &packed, &caps, sizeof(DDCAPS)))) return 0;
  coding::EncodeFixed32(record + packed, 0);
  return file->AppendChunk(tag, packed + kReferenceSize, record);
}

DWORD WriteDeviceChunk(CCacheFile* file, DWORD tag, const D3DDEVICEDESC7& caps,
                       const CSurfaceFormatList& formats) {
  DWORD count = 0;
  for (const CSurfaceFormatNode* node = formats.head; node != nullptr; node = node->next) ++count;
  const DWORD packed = PackedLength(&caps, sizeof(D3DDEVICEDESC7));
  if (count > (0xFFFFFFFFu - packed - kReferenceSize) / kReferenceSize) return 0;
  const DWORD length = packed + kReferenceSize + kReferenceSize * count;

  // The record is built whole before it is appended; the format chunks it
  // refers to go in first, and their offsets are held in it across those
  // appends.
  uint8_t* record = static_cast<uint8_t*>(D3duMalloc(length));
  if (record == nullptr) return 0;
  PackZeroSuppressed(record, packed, nullptr, &caps, sizeof(D3DDEVICEDESC7));
  uint8_t* cursor = record + packed;
  coding::EncodeFixed32(cursor, 0);
  for (const CSurfaceFormatNode* node = formats.head; node != nullptr; node = node->next) {
    const DWORD reference = AddFormatChunk(file, node);
    if (reference == 0) {
      D3duFree(record);
      return 0;
    }
    cursor += kReferenceSize;
    coding::EncodeFixed32(cursor, reference);
  }
  const DWORD chunk = file->AppendChunk(tag, length, record);
  D3duFree(record);
  return chunk;
}

DWORD AddFormatChunk(CCacheFile* file, const CSurfaceFormatNode* node) {
  if (node == nullptr) return 0;
  const DWORD version = file->GetVersionChunk();
  if (version == 0) return 0;
  DWORD pool = file->FindChild(version, chunk_tags::kFormats);
  if (pool == 0) {
    pool = AppendLinkedContainer(file, version, chunk_tags::kFormats);
    if (pool == 0) return 0;
  }

  uint8_t formatRecord[kMaxFormatRecord];
  coding::EncodeFixed32(formatRecord, static_cast<uint32_t>(node->format));
  coding::EncodeFixed32(formatRecord + 4, node->formatFlags);
  DWORD packed = 0;
  if (FAILED(PackZeroSuppressed(formatRecord + 8, kMaxPackedPixelFormat, &packed,
                                &node->pixelFormat, sizeof(DDPIXELFORMAT)))) {
    return 0;
  }
  const DWORD recordLength = 8 + packed;

  const DWORD existing = file->FindChildWithData(pool, chunk_tags::kFormat, formatRecord, recordLength);
  if (existing != 0 || !file->IsOpen()) return existing;
  const DWORD chunk = file->AppendChunk(chunk_tags::kFormat, recordLength, formatRecord);
  if (chunk == 0) return 0;
  return file->LinkChild(pool, chunk) ? chunk : 0;
}
