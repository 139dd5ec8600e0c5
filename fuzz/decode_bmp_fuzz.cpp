// The bitmap reader on any bytes: no crash, overrun, undefined behaviour,
// leak or hang (the sanitizers watch every read against a copy of exactly
// the input's size); a refusal gives a reason and leaves the picture alone;
// a picture read has a size within the limit and a pixel for each place.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/bmp_image.h"

namespace {

// Small, so that the fuzzer's inputs reach the pixel loops.
constexpr int kMaxSide = 64;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "decode_bmp_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned char* bytes = static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
  Check(bytes != nullptr, "out of memory");
  if (size != 0) std::memcpy(bytes, data, size);
  bmp::Image image;
  image.width = -7;
  const char* reason = nullptr;
  const bool decoded = bmp::DecodeBmp(bytes, bytes + size, kMaxSide, &image, &reason);
  std::free(bytes);
  if (!decoded) {
    Check(reason != nullptr && reason[0] != '\0', "a refusal has no reason");
    Check(image.width == -7 && image.pixels.empty(), "a refused file changed the picture");
    return 0;
  }
  Check(image.width >= 1 && image.width <= kMaxSide && image.height >= 1 && image.height <= kMaxSide,
        "a picture read is outside the limit");
  Check(image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height),
        "a picture read lacks pixels");
  return 0;
}
