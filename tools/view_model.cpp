#include "tools/view_model.h"

#include <utility>

namespace cache_view {

void FindingLog::Add(uint32_t offset, uint32_t chunk, std::string field, std::string fault) {
  damagedChunks_.insert(chunk);
  // Past the cap repeats are no longer told apart, so the omitted count is
  // an upper bound; keeping every key would let a hostile file fill memory.
  if (findings_.size() >= kMaxFindings) {
    ++omitted_;
    return;
  }
  std::string key = std::to_string(offset) + '/' + std::to_string(chunk) + '/' + field + '/' + fault;
  if (!seen_.insert(std::move(key)).second) return;
  findings_.push_back({offset, chunk, std::move(field), std::move(fault)});
}

}  // namespace cache_view
