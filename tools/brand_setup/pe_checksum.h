// The checksum of a Windows program's optional header, which the linker
// fills in and a change to the file's resources leaves stale.
#ifndef TOOLS_BRAND_SETUP_PE_CHECKSUM_H_
#define TOOLS_BRAND_SETUP_PE_CHECKSUM_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brand_setup {

// Where the checksum field of program `bytes` lies; false for what is no
// program (every field read within the bytes).
bool PeChecksumOffset(const std::vector<uint8_t>& bytes, size_t* offset);

// The checksum Windows computes for `bytes` (its own field at `offset`
// counting as zero): the 16-bit words summed with their carries folded
// in, plus the file's length.
uint32_t PeChecksum(const std::vector<uint8_t>& bytes, size_t offset);

}  // namespace brand_setup

#endif  // TOOLS_BRAND_SETUP_PE_CHECKSUM_H_
