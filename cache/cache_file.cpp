#include "cache_file.h"

#include <cstring>

#include "cache/chunk_tags.h"
#include "cache/coding.h"

namespace {

const uint8_t kSignature[8] = {0x44, 0x33, 0x44, 0x58, 0x0D, 0x0A, 0x1A, 0x0A};

// Header fields, as absolute offsets.
constexpr DWORD kRootTagAt = 8;
constexpr DWORD kRootPayloadLengthAt = 20;
constexpr DWORD kUsedEndAt = 24;

// Chunk header fields, relative to the chunk.
constexpr DWORD kTagAt = 0;
constexpr DWORD kFirstChildAt = 4;
constexpr DWORD kNextSiblingAt = 8;
constexpr DWORD kPayloadLengthAt = 12;

constexpr DWORD kRootPayloadLength = 16;
// The largest size that still rounds up to a page inside 32 bits.
constexpr DWORD kLargestMappable = 0xFFFFFFFFu - (CCacheFile::kPageSize - 1);

DWORD RoundUpToPage(DWORD size) {
  return (size + (CCacheFile::kPageSize - 1)) & ~(CCacheFile::kPageSize - 1);
}

}  // namespace

CCacheFile::CCacheFile()
    : fileHandle(INVALID_HANDLE_VALUE),
      mappingHandle(nullptr),
      view(nullptr),
      mappedSize(0),
      discarded(0) {
  path[0] = '\0';
}

CCacheFile::~CCacheFile() { Close(); }

HRESULT CCacheFile::Open(const char* filePath) {
  if (filePath == nullptr) return E_INVALIDARG;
  // A path that does not fit would be cut, and the cut path may name
  // another file; refuse it before anything is touched.
  const size_t length = std::strlen(filePath);
  if (length >= sizeof(path)) return E_INVALIDARG;

  if (IsOpen()) Close();
  std::memcpy(path, filePath, length + 1);
  discarded = 0;

  fileHandle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (fileHandle == INVALID_HANDLE_VALUE) return FailOpen();

  DWORD sizeHigh = 0;
  const DWORD size = GetFileSize(fileHandle, &sizeHigh);
  if (size == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return FailOpen();
  // A file whose size cannot be rounded up to a page within 32 bits cannot
  // be mapped whole; taking only the low bits would map a stranger's slice.
  if (sizeHigh != 0 || size > kLargestMappable) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return FailOpen();
  }

  const bool isNew = size < kHeaderSize;
  if (!MapWhole(isNew ? kPageSize : RoundUpToPage(size))) return FailOpen();

  if (!isNew) {
    if (HeaderIsValid()) return S_OK;
    std::memset(view, 0, mappedSize);
  }
  WriteFreshHeader();
  return S_OK;
}

HRESULT CCacheFile::FailOpen() {
  const DWORD error = GetLastError();
  HRESULT result = HRESULT_FROM_WIN32(error);
  // A platform that failed without saying why must not make this a success.
  if (result == S_OK) result = E_FAIL;
  Close();
  return result;
}

bool CCacheFile::MapWhole(DWORD size) {
  mappingHandle = CreateFileMappingA(fileHandle, nullptr, PAGE_READWRITE, 0, size, nullptr);
  if (mappingHandle == nullptr) return false;
  mappedSize = size;
  view = static_cast<uint8_t*>(MapViewOfFile(mappingHandle, FILE_MAP_ALL_ACCESS, 0, 0, size));
  return view != nullptr;
}

void CCacheFile::ReleaseMapping() {
  if (mappingHandle == nullptr) return;
  if (view != nullptr) {
    UnmapViewOfFile(view);
    view = nullptr;
  }
  CloseHandle(mappingHandle);
  mappingHandle = nullptr;
}

HRESULT CCacheFile::Close() {
  if (fileHandle == INVALID_HANDLE_VALUE) return S_OK;
  ReleaseMapping();
  CloseHandle(fileHandle);
  fileHandle = INVALID_HANDLE_VALUE;
  return S_OK;
}

void CCacheFile::Discard() {
  discarded = 1;
  if (!IsOpen()) return;
  Close();
  DeleteFileA(path);
}

bool CCacheFile::IsOpen() const { return fileHandle != INVALID_HANDLE_VALUE; }

bool CCacheFile::HeaderIsValid() const {
  if (std::memcmp(view, kSignature, sizeof(kSignature)) != 0) return false;
  if (ReadWord(kRootTagAt) != 0) return false;
  if (ReadWord(kRootPayloadLengthAt) != kRootPayloadLength) return false;
  const DWORD usedEnd = ReadWord(kUsedEndAt);
  return usedEnd >= kHeaderSize && usedEnd <= mappedSize;
}

void CCacheFile::WriteFreshHeader() {
  std::memcpy(view, kSignature, sizeof(kSignature));
  for (DWORD offset = kRootTagAt; offset < kHeaderSize; offset += 4) WriteWord(offset, 0);
  WriteWord(kRootPayloadLengthAt, kRootPayloadLength);
  WriteWord(kUsedEndAt, kHeaderSize);
}

DWORD CCacheFile::ReadWord(DWORD offset) const { return coding::DecodeFixed32(view + offset); }

void CCacheFile::WriteWord(DWORD offset, DWORD value) {
  coding::EncodeFixed32(view + offset, value);
}

DWORD CCacheFile::GetUsedEnd() const {
  if (view == nullptr) return 0;
  return ReadWord(kUsedEndAt);
}

DWORD CCacheFile::GetWalkLimit() const { return GetUsedEnd() / kChunkHeaderSize; }

bool CCacheFile::IsValidChunk(DWORD chunk) const {
  if (view == nullptr) return false;
  const DWORD usedEnd = ReadWord(kUsedEndAt);
  // The used end is rewritten only by Open and AppendChunk, but the root's
  // payload (which holds it) is reachable through GetChunkData; never trust
  // it beyond the mapping.
  if (usedEnd > mappedSize || usedEnd < kHeaderSize) return false;
  if (chunk < kRootChunk || chunk > usedEnd - kChunkHeaderSize) return false;
  const DWORD payloadLength = ReadWord(chunk + kPayloadLengthAt);
  return payloadLength <= usedEnd - chunk - kChunkHeaderSize;
}

DWORD CCacheFile::GetChunkTag(DWORD chunk) {
  if (view == nullptr) return 0;
  if (!IsValidChunk(chunk)) {
    Discard();
    return 0;
  }
  return ReadWord(chunk + kTagAt);
}

uint8_t* CCacheFile::GetChunkData(DWORD chunk, DWORD* length) {
  if (length != nullptr) *length = 0;
  if (view == nullptr) return nullptr;
  if (!IsValidChunk(chunk)) {
    Discard();
    return nullptr;
  }
  if (length != nullptr) *length = ReadWord(chunk + kPayloadLengthAt);
  return view + chunk + kChunkHeaderSize;
}

DWORD CCacheFile::GetFirstChild(DWORD chunk) {
  if (view == nullptr) return 0;
  if (!IsValidChunk(chunk)) {
    Discard();
    return 0;
  }
  const DWORD link = ReadWord(chunk + kFirstChildAt);
  if (link != 0 && link <= chunk) {
    Discard();
    return 0;
  }
  return link;
}

DWORD CCacheFile::GetNextSibling(DWORD chunk) {
  if (view == nullptr) return 0;
  if (!IsValidChunk(chunk)) {
    Discard();
    return 0;
  }
  const DWORD link = ReadWord(chunk + kNextSiblingAt);
  if (link >= chunk) {
    if (link != 0) Discard();
    return 0;
  }
  return link;
}

void CCacheFile::SetFirstChild(DWORD chunk, DWORD link) {
  if (view == nullptr) return;
  if (!IsValidChunk(chunk) || (link != 0 && !IsValidChunk(link))) {
    Discard();
    return;
  }
  WriteWord(chunk + kFirstChildAt, link);
}

void CCacheFile::SetNextSibling(DWORD chunk, DWORD link) {
  if (view == nullptr) return;
  if (!IsValidChunk(chunk) || (link != 0 && !IsValidChunk(link))) {
    Discard();
    return;
  }
  WriteWord(chunk + kNextSiblingAt, link);
}

bool CCacheFile::LinkChild(DWORD parent, DWORD chunk) {
  SetNextSibling(chunk, GetFirstChild(parent));
  SetFirstChild(parent, chunk);
  return IsOpen();
}

DWORD CCacheFile::AppendChunk(DWORD tag, DWORD payloadLength) {
  if (view == nullptr) return 0;
  const DWORD usedEnd = ReadWord(kUsedEndAt);
  if (usedEnd > mappedSize || usedEnd < kHeaderSize) {
    Discard();
    return 0;
  }
  // A chunk that would end beyond what 32-bit offsets can name, or beyond
  // the largest mapping, can never be had: the same as a failed growth.
  if (payloadLength > kLargestMappable - kChunkHeaderSize - usedEnd) {
    Discard();
    return 0;
  }
  const DWORD newEnd = usedEnd + kChunkHeaderSize + payloadLength;
  if (newEnd > mappedSize) {
    ReleaseMapping();
    if (!MapWhole(RoundUpToPage(newEnd))) {
      Discard();
      return 0;
    }
  }
  WriteWord(kUsedEndAt, newEnd);
  WriteWord(usedEnd + kTagAt, tag);
  WriteWord(usedEnd + kFirstChildAt, 0);
  WriteWord(usedEnd + kNextSiblingAt, 0);
  WriteWord(usedEnd + kPayloadLengthAt, payloadLength);
  return usedEnd;
}

DWORD CCacheFile::FindChild(DWORD parent, DWORD tag) {
  CChunkWalk walk(this, parent);
  for (DWORD child = walk.Next(); child != 0; child = walk.Next()) {
    if (GetChunkTag(child) == tag) return child;
  }
  return 0;
}

DWORD CCacheFile::FindChildWithData(DWORD parent, DWORD tag, const void* data, DWORD length) {
  if (data == nullptr && length != 0) return 0;
  CChunkWalk walk(this, parent);
  for (DWORD child = walk.Next(); child != 0; child = walk.Next()) {
    if (GetChunkTag(child) != tag) continue;
    DWORD payloadLength = 0;
    const uint8_t* payload = GetChunkData(child, &payloadLength);
    if (payload == nullptr) return 0;
    if (payloadLength == length && (length == 0 || std::memcmp(payload, data, length) == 0)) {
      return child;
    }
  }
  return 0;
}

DWORD CCacheFile::FindVersionChunk() {
  uint8_t version[4];
  coding::EncodeFixed32(version, kLayerVersion);
  return FindChildWithData(kRootChunk, chunk_tags::kVersion, version, sizeof(version));
}

DWORD CCacheFile::GetVersionChunk() {
  const DWORD existing = FindVersionChunk();
  if (existing != 0) return existing;
  const DWORD chunk = AppendChunk(chunk_tags::kVersion, 4);
  if (chunk == 0) return 0;
  if (!LinkChild(kRootChunk, chunk)) return 0;
  DWORD length = 0;
  uint8_t* payload = GetChunkData(chunk, &length);
  if (payload == nullptr || length != 4) return 0;
  coding::EncodeFixed32(payload, kLayerVersion);
  return chunk;
}

CChunkWalk::CChunkWalk(CCacheFile* cacheFile, DWORD parent)
    : file(cacheFile), following(cacheFile->GetFirstChild(parent)), steps(0) {}

DWORD CChunkWalk::Next() {
  const DWORD child = following;
  if (child == 0) return 0;
  following = 0;
  // Sibling links only point down the file, so a walk cannot loop; the
  // bound also stops one that wanders through forged links inside chunks.
  if (++steps > file->GetWalkLimit() || !file->IsValidChunk(child)) {
    file->Discard();
    return 0;
  }
  following = file->GetNextSibling(child);
  return child;
}
