// Little-endian words and double words appended to a resource's bytes, as
// the platform's resource formats lay them out.
#ifndef TOOLS_BRAND_SETUP_BYTE_WRITER_H_
#define TOOLS_BRAND_SETUP_BYTE_WRITER_H_

#include <cstdint>
#include <vector>

namespace brand_setup {

inline void PutWord(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value));
  out->push_back(static_cast<uint8_t>(value >> 8));
}

inline void PutDword(std::vector<uint8_t>* out, uint32_t value) {
  PutWord(out, value & 0xFFFF);
  PutWord(out, value >> 16);
}

}  // namespace brand_setup

#endif  // TOOLS_BRAND_SETUP_BYTE_WRITER_H_
