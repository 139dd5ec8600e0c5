/*
 * Builds and reads images of the chunk file in memory. Offsets count from the start of the file,
 * and a chunk is a 16-byte header followed by its payload. The two word accessors carry the bounds
 * check that the other functions lean on, and AppendLinked uses them to grow the sibling lists
 * that ChildrenOf walks.
 */
#include "tests/support/cache_bytes.h"

#include <algorithm>
#include <iterator>

#include "cache/coding.h"

namespace cache_bytes {

uint32_t Word(const Bytes& file, uint32_t at) {
  // at() throws for the last of the four bytes, which covers the three before it; the result
  // itself is not needed.
  file.at(size_t{at} + 3);
  return coding::DecodeFixed32(file.data() + at);
}

void PutWord(Bytes* file, uint32_t at, uint32_t value) {
  file->at(size_t{at} + 3);
  coding::EncodeFixed32(file->data() + at, value);
}

Bytes EmptyCache(size_t size, uint32_t usedEnd) {
  Bytes file(size, 0);
  file.at(kHeaderSize - 1);
  std::copy(std::begin(kSignature), std::end(kSignature), file.begin());
  PutWord(&file, kRootPayloadLengthAt, 16);
  PutWord(&file, kUsedEndAt, usedEnd);
  return file;
}

void PutChunk(Bytes* file, uint32_t at, uint32_t tag, uint32_t firstChild, uint32_t nextSibling,
              uint32_t payloadLength) {
  PutWord(file, at + kTagAt, tag);
  PutWord(file, at + kFirstChildAt, firstChild);
  PutWord(file, at + kNextSiblingAt, nextSibling);
  PutWord(file, at + kPayloadLengthAt, payloadLength);
}

Chunk ChunkAt(const Bytes& file, uint32_t at) {
  const uint32_t length = Word(file, at + kPayloadLengthAt);
  const size_t payload = size_t{at} + kChunkHeaderSize;
  // A zero length has no last byte to probe; the header words are checked by Word.
  if (length != 0) file.at(payload + length - 1);
  return {Word(file, at + kTagAt), Word(file, at + kFirstChildAt), Word(file, at + kNextSiblingAt),
          Bytes(file.begin() + payload, file.begin() + payload + length)};
}

std::vector<uint32_t> ChildrenOf(const Bytes& file, uint32_t parent) {
  std::vector<uint32_t> children;
  for (uint32_t child = Word(file, parent + kFirstChildAt); child != 0 && children.size() < 1000;
       child = Word(file, child + kNextSiblingAt)) {
    children.push_back(child);
  }
  return children;
}

std::vector<uint32_t> TagsOf(const Bytes& file, const std::vector<uint32_t>& chunks) {
  std::vector<uint32_t> tags;
  for (uint32_t chunk : chunks) tags.push_back(Word(file, chunk + kTagAt));
  return tags;
}

uint32_t AppendLinked(Bytes* file, uint32_t parent, uint32_t tag, const Bytes& payload) {
  const uint32_t at = Word(*file, kUsedEndAt);
  const uint32_t end = at + kChunkHeaderSize + static_cast<uint32_t>(payload.size());
  // Rounds up to a multiple of 4096: an end of 4100 gives 8192, while 8192 stays 8192.
  if (end > file->size()) file->resize((size_t{end} + 4095) / 4096 * 4096, 0);
  // The parent's old first child becomes this chunk's next sibling, so it has to be read before
  // the parent's link is overwritten below.
  PutChunk(file, at, tag, 0, Word(*file, parent + kFirstChildAt), static_cast<uint32_t>(payload.size()));
  std::copy(payload.begin(), payload.end(), file->begin() + at + kChunkHeaderSize);
  PutWord(file, parent + kFirstChildAt, at);
  PutWord(file, kUsedEndAt, end);
  return at;
}

}  // namespace cache_bytes
