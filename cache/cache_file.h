// CCacheFile: the capability cache d3dx.dat, held open as one read-write
// memory mapping.
//
// The file layout is set out in cache/cache_format.h.
// A chunk is named by its offset (0 = none). New chunks are appended at the
// used end and linked in front of their parent's children, so sibling links
// always point down the file and first-child links up; readers rely on that
// to refuse link cycles.
//
// Damage policy: any chunk offset or link that fails the bound check deletes
// the whole file (Discard); from then on every operation finds no view and
// fails quietly, so damage met in the middle of a walk ends it and every walk
// after it. The cache operations never throw.
#ifndef CACHE_CACHE_FILE_H_
#define CACHE_CACHE_FILE_H_

#include <cstdint>

#include "base/d3du_alloc.h"
#include "cache/cache_format.h"
#include "platform/platform.h"

class CCacheFile : public CD3duAlloc {
 public:
  static constexpr DWORD kRootChunk = cache_format::kRootChunk;
  static constexpr DWORD kHeaderSize = cache_format::kHeaderSize;
  static constexpr DWORD kChunkHeaderSize = cache_format::kChunkHeaderSize;
  static constexpr DWORD kPageSize = cache_format::kPageSize;
  // The version payload of this layer's VER chunk, as a u32 (bytes 00 00 00 07).
  static constexpr DWORD kLayerVersion = 0x07000000u;

  // Constructed closed; touches no file.
  CCacheFile();
  // Closes the file; never deletes it.
  ~CCacheFile();
  CCacheFile(const CCacheFile&) = delete;
  CCacheFile& operator=(const CCacheFile&) = delete;

  // Opens (or creates) `filePath` exclusively and maps all of it. Only a
  // file whose header passes the check is opened as it is; anything else
  // under the name (a shorter or damaged file, a link to a stranger's file
  // or to nothing) is deleted, a link as a link, and a new 4096-byte file
  // with a fresh header takes its place.
  // Returns S_OK; E_INVALIDARG for a null path or one longer than MAX_PATH - 1
  // characters (nothing is touched then, an open file stays open); otherwise
  // the platform's error as a result code (a file another process holds gives
  // HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)), leaving the object closed.
  HRESULT Open(const char* filePath);
  // Opens an existing cache that this process may only read, sharing it
  // with other readers and shutting writers out. Such a file is never
  // written, grown, wiped or deleted: appends fail, links are not stored,
  // and damage found in it (Discard) only closes it. Fails, touching
  // nothing, for a missing file, one that is no cache (a header that fails
  // the check, or a used end past the file's end) and for what Open refuses.
  HRESULT OpenReadOnly(const char* filePath);
  // Unmaps and closes; S_OK always. Keeps the discarded flag.
  HRESULT Close();
  // Sets the discarded flag and, when a file is open, closes and deletes it.
  void Discard();

  bool IsOpen() const;
  // True while the open file is one opened by OpenReadOnly (and after it is
  // closed, until the next open).
  bool IsReadOnly() const { return readOnly != 0; }
  // True once Discard has run since the last Open.
  bool IsDiscarded() const { return discarded != 0; }
  // Size of the mapping, and so of the file, in bytes.
  DWORD GetMappedSize() const { return mappedSize; }
  DWORD GetRootChunk() const { return kRootChunk; }
  // Offset of the first byte after the last chunk; 0 while nothing is mapped.
  DWORD GetUsedEnd() const;

  // True when a view is mapped, the chunk is the root (8) or starts past the
  // 40-byte header, its header lies below the used end and its payload ends
  // at or before it. Tag and links are not examined.
  bool IsValidChunk(DWORD chunk) const;

  // Accessors. Without a view they return 0 (null, length 0); with a view
  // and a chunk that fails IsValidChunk they Discard and return 0.
  DWORD GetChunkTag(DWORD chunk);
  // The payload inside the view, valid until the next AppendChunk or Close.
  uint8_t* GetChunkData(DWORD chunk, DWORD* length = nullptr);
  // A first-child link must point above its chunk and a next-sibling link
  // below it, and neither into the 40-byte header; a link that does is
  // damage.
  DWORD GetFirstChild(DWORD chunk);
  DWORD GetNextSibling(DWORD chunk);
  // Store a link (0 allowed). Without a view nothing happens; an invalid
  // chunk, or a non-zero invalid link, discards the file.
  void SetFirstChild(DWORD chunk, DWORD link);
  void SetNextSibling(DWORD chunk, DWORD link);
  // Links the unlinked `chunk` in front of `parent`'s children. Returns false
  // when damage met on the way discarded the file.
  bool LinkChild(DWORD parent, DWORD chunk);

  // Appends an unlinked chunk with a payload of `payloadLength` bytes,
  // growing the mapping in steps of 4096 bytes when needed. The payload is
  // copied from `payload`, or zero when it is null; the header and payload
  // are stored before the used end that covers them.
  // Returns the new chunk's offset, or 0: without a view, or when the file
  // cannot grow (it is then discarded).
  DWORD AppendChunk(DWORD tag, DWORD payloadLength, const void* payload);
  DWORD AppendChunk(DWORD tag, DWORD payloadLength);

  // The newest child of `parent` with `tag`, or 0.
  DWORD FindChild(DWORD parent, DWORD tag);
  // The newest child of `parent` with `tag` whose payload is exactly the
  // `length` bytes at `data`, or 0. A length of 0 matches an empty payload.
  DWORD FindChildWithData(DWORD parent, DWORD tag, const void* data, DWORD length);
  // This layer's VER chunk, or 0. VER chunks of other versions are ignored.
  DWORD FindVersionChunk();
  // The same, appended and linked under the root when missing; 0 on failure.
  DWORD GetVersionChunk();

  // The most children a walk may visit before the file counts as damaged:
  // no parent of an undamaged file has more chunks than fit below the used end.
  DWORD GetWalkLimit() const;

  // --- where d3dx.dat is kept (cache/cache_location.cpp) ---
  // The Windows directory's d3dx.dat is the machine's shared cache. A user
  // who can neither open nor create it for writing keeps a file of their own
  // in their local application data folder (D3DX\d3dx.dat there), and still
  // reads the shared one when it is a cache. A cache opened for writing is
  // no larger than 1 MiB. None of these operations throws; each records
  // what it chose (LastCacheUse, cache/cache_location.h).

  // Unless a file is open already, opens the first of: the Windows
  // directory's d3dx.dat for writing (a file mapped larger than 1 MiB is
  // deleted and started afresh); the same file read-only, when it could not
  // be written for another reason than another process holding it; the
  // user's own d3dx.dat for writing. Returns S_OK or a failure result,
  // leaving the cache closed: that of the user's file, or when the user has
  // no such folder that of the Windows directory's: the platform's error,
  // HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) when there is no Windows
  // directory and HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE) when the
  // path would not fit in 256 characters.
  HRESULT OpenCache();
  // The same without the read-only step: a file opened read-only is closed
  // first, and one open for writing stays as it is.
  HRESULT OpenCacheForWriting();
  HRESULT CloseCache();

 private:
  // The start of Open and OpenReadOnly: false for a null path or one that
  // does not fit (nothing touched); else closes what is open and takes the
  // path and the mode.
  bool BeginOpen(const char* filePath, DWORD openReadOnly);
  HRESULT OpenCacheAt(bool allowReadOnly);
  HRESULT OpenWritableWithinLimit(const char* cachePath);
  HRESULT FailOpen();
  // With `mayCreate` false, a name that opens as nothing is replaced rather
  // than created: the creation has just found it taken.
  HRESULT OpenExisting(bool mayReplace, bool mayCreate = true);
  HRESULT Replace();
  HRESULT CreateFresh();
  bool MapWhole(DWORD size);
  void ReleaseMapping();
  // The header check on the first 40 bytes of a file of `fileSize` bytes.
  static bool HeaderIsValid(const uint8_t* header, DWORD fileSize);
  void WriteFreshHeader();
  DWORD ReadWord(DWORD offset) const;
  // Every write into the view goes through Store, in program order.
  void WriteWord(DWORD offset, DWORD value);
  void Store(DWORD offset, const void* bytes, DWORD length);
  void ZeroFill(DWORD offset, DWORD length);

  char path[MAX_PATH];
  HANDLE fileHandle;
  HANDLE mappingHandle;
  uint8_t* view;
  DWORD mappedSize;
  DWORD discarded;
  DWORD readOnly;
};

// Walks the children of one chunk, newest first, with the damage guards:
// an invalid child or a walk longer than the file can hold discards the file
// and ends the walk.
class CChunkWalk {
 public:
  CChunkWalk(CCacheFile* file, DWORD parent);
  // The next child, or 0 at the end of the walk or after damage.
  DWORD Next();

 private:
  CCacheFile* file;
  DWORD following;
  DWORD steps;
};

#endif  // CACHE_CACHE_FILE_H_
