#include "cache_file.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "cache/cache_format.h"
#include "cache/chunk_tags.h"
#include "cache/coding.h"
#include "cache/store_observer.h"

namespace {

using cache_format::kFirstChildAt;
using cache_format::kNextSiblingAt;
using cache_format::kPayloadLengthAt;
using cache_format::kRootPayloadLength;
using cache_format::kRootPayloadLengthAt;
using cache_format::kRootTagAt;
using cache_format::kTagAt;
using cache_format::kUsedEndAt;

// The largest size that still rounds up to a page inside 32 bits.
constexpr DWORD kLargestMappable = 0xFFFFFFFFu - (CCacheFile::kPageSize - 1);

DWORD RoundUpToPage(DWORD size) {
  return (size + (CCacheFile::kPageSize - 1)) & ~(CCacheFile::kPageSize - 1);
}


// The size of the file open as `file`, which must be a file on a disk: a
// pipe or a device under the name would block the header read or never end,
// and it is no one's cache, nor ours to remove. False with the last error
// set otherwise.
bool DiskFileSize(HANDLE file, DWORD* size, DWORD* sizeHigh) {
  if (GetFileType(file) != FILE_TYPE_DISK) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  *sizeHigh = 0;
  *size = GetFileSize(file, sizeHigh);
  return *size != INVALID_FILE_SIZE || GetLastError() == ERROR_SUCCESS;
}

}  // namespace

CCacheFile::CCacheFile()
    : fileHandle(INVALID_HANDLE_VALUE),
      mappingHandle(nullptr),
      view(nullptr),
      mappedSize(0),
      discarded(0),
      readOnly(0) {
  path[0] = '\0';
}

CCacheFile::~CCacheFile() { Close(); }

bool CCacheFile::BeginOpen(const char* filePath, DWORD openReadOnly) {
  if (filePath == nullptr) return false;
  // A path that does not fit would be cut, and the cut path may name
  // another file; refuse it before anything is touched.
  const size_t length = std::strlen(filePath);
  if (length >= sizeof(path)) return false;

  if (IsOpen()) Close();
  std::memcpy(path, filePath, length + 1);
  discarded = 0;
  readOnly = openReadOnly;
  return true;
}

HRESULT CCacheFile::Open(const char* filePath) {
  if (!BeginOpen(filePath, /*openReadOnly=*/0)) return E_INVALIDARG;

  // Only a file that already is a cache is ever written into. Anything else
  // under the name (a stranger's file, a link to one, a file torn by an
  // interrupted first write) is replaced by a new file, never overwritten:
  // its bytes may belong to someone else, and a huge one would cost as much
  // to wipe as it is large.
  return OpenExisting(/*mayReplace=*/true);
}

HRESULT CCacheFile::OpenReadOnly(const char* filePath) {
  if (!BeginOpen(filePath, /*openReadOnly=*/1)) return E_INVALIDARG;

  // Readers share the file; a writer, which opens it without sharing, waits
  // for its next start.
  fileHandle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (fileHandle == INVALID_HANDLE_VALUE) return FailOpen();
  DWORD size = 0;
  DWORD sizeHigh = 0;
  if (!DiskFileSize(fileHandle, &size, &sizeHigh)) return FailOpen();
  if (sizeHigh != 0 || size > kLargestMappable) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return FailOpen();
  }
  uint8_t header[kHeaderSize];
  DWORD headerLength = 0;
  if (size >= kHeaderSize &&
      !ReadFile(fileHandle, header, kHeaderSize, &headerLength, nullptr)) {
    return FailOpen();
  }
  // A read-only mapping cannot reach past the file's end, so neither may
  // the used end.
  if (headerLength != kHeaderSize || !HeaderIsValid(header, size) ||
      coding::DecodeFixed32(header + cache_format::kUsedEndAt) > size) {
    SetLastError(ERROR_FILE_INVALID);
    return FailOpen();
  }
  mappingHandle = CreateFileMappingA(fileHandle, nullptr, PAGE_READONLY, 0, size, nullptr);
  if (mappingHandle == nullptr) return FailOpen();
  mappedSize = size;
  view = static_cast<uint8_t*>(MapViewOfFile(mappingHandle, FILE_MAP_READ, 0, 0, size));
  if (view == nullptr) return FailOpen();
  return S_OK;
}

HRESULT CCacheFile::OpenExisting(bool mayReplace, bool mayCreate) {
  fileHandle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (fileHandle == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND || !mayReplace) return FailOpen();
    return mayCreate ? CreateFresh() : Replace();
  }
  DWORD size = 0;
  DWORD sizeHigh = 0;
  if (!DiskFileSize(fileHandle, &size, &sizeHigh)) return FailOpen();
  uint8_t header[kHeaderSize];
  DWORD headerLength = 0;
  if (size >= kHeaderSize || sizeHigh != 0) {
    if (!ReadFile(fileHandle, header, kHeaderSize, &headerLength, nullptr)) return FailOpen();
  }
  if (headerLength != kHeaderSize || !HeaderIsValid(header, sizeHigh != 0 ? 0 : size)) {
    if (mayReplace) return Replace();
    SetLastError(ERROR_FILE_INVALID);
    return FailOpen();
  }
  // A file whose size cannot be rounded up to a page within 32 bits cannot
  // be mapped whole; taking only the low bits would map a stranger's slice.
  if (sizeHigh != 0 || size > kLargestMappable) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return FailOpen();
  }
  if (!MapWhole(RoundUpToPage(size))) return FailOpen();
  return S_OK;
}

HRESULT CCacheFile::Replace() {
  Close();
  // The new cache is made under a name of its own and moved over whatever
  // holds the cache's name: a move replaces a link itself, where a delete
  // may reach through it (Wine deletes the file a link points at).
  char fresh[MAX_PATH];
  const int length = std::snprintf(fresh, sizeof(fresh), "%s.%08lx.new", path,
                                   static_cast<unsigned long>(GetCurrentProcessId()));
  if (length < 0 || static_cast<size_t>(length) >= sizeof(fresh)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FailOpen();
  }
  fileHandle = CreateFileA(fresh, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (fileHandle == INVALID_HANDLE_VALUE) return FailOpen();
  const bool made = MapWhole(kPageSize);
  if (made) WriteFreshHeader();
  // The platform moves no file that is held open without sharing.
  Close();
  if (!made || !MoveFileExA(fresh, path, MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    DeleteFileA(fresh);  // ours, made just now: no link to reach through
    SetLastError(error);
    return FailOpen();
  }
  // Opened like any cache, once: another process may have taken or grown
  // it meanwhile, and whatever stands there now is not replaced again.
  return OpenExisting(/*mayReplace=*/false);
}

HRESULT CCacheFile::CreateFresh() {
  // CREATE_NEW follows no link and takes no file that appears meanwhile.
  fileHandle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (fileHandle == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_EXISTS) return FailOpen();
    // The name is taken since the open found nothing there: most often
    // another process has just created the cache, and holds it or has
    // filled it, so it is opened like any cache. A name that still opens
    // as nothing is a link to nothing; left, it would keep the machine
    // without a cache for good, so it is replaced.
    return OpenExisting(/*mayReplace=*/true, /*mayCreate=*/false);
  }
  if (!MapWhole(kPageSize)) return FailOpen();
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
  // A file this process may only read belongs to whoever may write it.
  if (readOnly == 0) DeleteFileA(path);
}

bool CCacheFile::IsOpen() const { return fileHandle != INVALID_HANDLE_VALUE; }

bool CCacheFile::HeaderIsValid(const uint8_t* header, DWORD fileSize) {
  if (!cache_format::HasSignature(header, header + kHeaderSize)) return false;
  if (coding::DecodeFixed32(header + kRootTagAt) != 0) return false;
  if (coding::DecodeFixed32(header + kRootPayloadLengthAt) != kRootPayloadLength) return false;
  const DWORD usedEnd = coding::DecodeFixed32(header + kUsedEndAt);
  // The mapping rounds the file up to a page, and the used end may reach
  // into that rounding; a file too large to map fails later on its size.
  const DWORD mapped = fileSize > kLargestMappable ? 0xFFFFFFFFu : RoundUpToPage(fileSize);
  return usedEnd >= kHeaderSize && usedEnd <= mapped;
}

void CCacheFile::WriteFreshHeader() {
  uint8_t header[kHeaderSize] = {};
  std::memcpy(header, cache_format::kSignature, cache_format::kSignatureSize);
  coding::EncodeFixed32(header + kRootPayloadLengthAt, kRootPayloadLength);
  // The used end goes in last: until it is there the header fails the
  // check, so a write cut short here is replaced, never trusted.
  Store(0, header, kUsedEndAt);
  WriteWord(kUsedEndAt, kHeaderSize);
}

DWORD CCacheFile::ReadWord(DWORD offset) const { return coding::DecodeFixed32(view + offset); }

void CCacheFile::WriteWord(DWORD offset, DWORD value) {
  uint8_t bytes[4];
  coding::EncodeFixed32(bytes, value);
  Store(offset, bytes, sizeof(bytes));
}

void CCacheFile::ZeroFill(DWORD offset, DWORD length) {
  if (length == 0) return;
  // Skips the store where the bytes are zero already, as they are in every
  // file no write was cut short in, so that pages are not dirtied for it.
  const uint8_t* begin = view + offset;
  for (const uint8_t* at = begin; at != begin + length; ++at) {
    if (*at != 0) {
      if (cache_testing::g_storeObserver != nullptr) cache_testing::g_storeObserver();
      std::memset(view + offset, 0, length);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      return;
    }
  }
}

void CCacheFile::Store(DWORD offset, const void* bytes, DWORD length) {
  if (cache_testing::g_storeObserver != nullptr) cache_testing::g_storeObserver();
  std::memcpy(view + offset, bytes, length);
  // A process may be killed between any two stores; the compiler must not
  // move one store past another, or a later run could meet a link to a
  // chunk whose header is not there yet.
  std::atomic_signal_fence(std::memory_order_seq_cst);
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
  // Offsets 9 to 39 lie inside the root chunk: no chunk starts there.
  if (chunk != kRootChunk && chunk < kHeaderSize) return false;
  if (chunk < kRootChunk) return false;
  cache_format::ChunkHeader header;
  if (!cache_format::ReadChunkHeader(view, view + usedEnd, chunk, &header)) return false;
  return header.payloadLength <= usedEnd - chunk - kChunkHeaderSize;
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
  if (link != 0 && (link <= chunk || link < kHeaderSize)) {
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
  if (link == 0) return 0;
  // The root is no one's sibling, and nothing else starts in the header.
  if (link >= chunk || link < kHeaderSize) {
    Discard();
    return 0;
  }
  return link;
}

void CCacheFile::SetFirstChild(DWORD chunk, DWORD link) {
  if (view == nullptr || readOnly != 0) return;
  if (!IsValidChunk(chunk) || (link != 0 && !IsValidChunk(link))) {
    Discard();
    return;
  }
  WriteWord(chunk + kFirstChildAt, link);
}

void CCacheFile::SetNextSibling(DWORD chunk, DWORD link) {
  if (view == nullptr || readOnly != 0) return;
  if (!IsValidChunk(chunk) || (link != 0 && !IsValidChunk(link))) {
    Discard();
    return;
  }
  WriteWord(chunk + kNextSiblingAt, link);
}

bool CCacheFile::LinkChild(DWORD parent, DWORD chunk) {
  SetNextSibling(chunk, GetFirstChild(parent));
  SetFirstChild(parent, chunk);
  return IsOpen() && readOnly == 0;
}

DWORD CCacheFile::AppendChunk(DWORD tag, DWORD payloadLength) {
  return AppendChunk(tag, payloadLength, nullptr);
}

DWORD CCacheFile::AppendChunk(DWORD tag, DWORD payloadLength, const void* payload) {
  if (view == nullptr || readOnly != 0) return 0;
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
  // Header and payload first, the used end that covers them last: a write
  // cut short leaves bytes past the used end, which every reader ignores
  // and the next append overwrites, and never a covered chunk that is not
  // whole. Past the used end the bytes need not be zero after such a cut,
  // so a payload not given is written as zeros.
  uint8_t header[kChunkHeaderSize];
  cache_format::ChunkHeader fields;
  fields.tag = tag;
  fields.payloadLength = payloadLength;
  cache_format::EncodeChunkHeader(header, fields);
  Store(usedEnd, header, kChunkHeaderSize);
  if (payload != nullptr) {
    if (payloadLength != 0) Store(usedEnd + kChunkHeaderSize, payload, payloadLength);
  } else {
    ZeroFill(usedEnd + kChunkHeaderSize, payloadLength);
  }
  WriteWord(kUsedEndAt, newEnd);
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
  // The version goes in with the chunk, before the link that makes it
  // visible: a VER reachable without its payload would be another
  // version's for good.
  uint8_t version[4];
  coding::EncodeFixed32(version, kLayerVersion);
  const DWORD chunk = AppendChunk(chunk_tags::kVersion, sizeof(version), version);
  if (chunk == 0) return 0;
  if (!LinkChild(kRootChunk, chunk)) return 0;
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

namespace cache_testing {
StoreObserver g_storeObserver = nullptr;
}  // namespace cache_testing
