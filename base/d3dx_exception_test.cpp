// CD3DXException: what a raise carries to the public functions.
#include "base/d3dx_exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "base/testing/fault_allocator.h"

namespace {

// Raised from a real catch site, as the layer's public functions do.
HRESULT RaiseAndCatch(int* raisedAt) {
  try {
    *raisedAt = __LINE__ + 1;
    D3DX_RAISE(RESULT_BAD_INDEX, "D3duListVideoModes - bad index.");
  } catch (CD3DXException& e) {
    EXPECT_STREQ(e.message, "D3duListVideoModes - bad index.");
    EXPECT_EQ(e.line, *raisedAt);
    return e.result;
  }
}

TEST(D3dxExceptionTest, RaiseCarriesResultMessageAndLine) {
  int raisedAt = 0;
  EXPECT_EQ(RaiseAndCatch(&raisedAt), RESULT_BAD_INDEX);
  EXPECT_GT(raisedAt, 0);
}

// The message field is 128 bytes: up to 127 characters are kept, always with
// a terminator after them, and nothing of a longer text beyond that.
TEST(D3dxExceptionTest, MessageIsCutToTheFieldAndTerminated) {
  const struct {
    size_t length;
    size_t kept;
  } cases[] = {{0, 0}, {118, 118}, {127, 127}, {128, 127}, {300, 127}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'm');
    if (c.length > 0) text[c.length - 1] = 'z';
    const CD3DXException e(text.c_str(), RESULT_OUT_OF_MEMORY, 7);
    EXPECT_EQ(std::strlen(e.message), c.kept);
    EXPECT_EQ(std::string(e.message), text.substr(0, c.kept));
    EXPECT_EQ(e.result, RESULT_OUT_OF_MEMORY);
    EXPECT_EQ(e.line, 7);
  }
  const CD3DXException fromNull(nullptr, RESULT_NULL_POINTER, 1);
  EXPECT_STREQ(fromNull.message, "");
}

// The exception is copied as plain bytes and lives where the layer's objects
// live, so it must stay a plain record on the layer's allocator.
TEST(D3dxExceptionTest, IsAPlainRecordOnTheLayersAllocator) {
  static_assert(std::is_trivially_copyable<CD3DXException>::value, "copied by its bytes");
  static_assert(sizeof(CD3DXException) == 128 + 4 + 4, "message, result, line and nothing else");
  static_assert(std::is_base_of<CD3duAlloc, CD3DXException>::value, "a layer heap object");

  const CD3DXException original("D3DXInitialize - Could not start up D3DX.",
                                RESULT_STARTUP_FAILED, 42);
  CD3DXException copy("", RESULT_OK, 0);
  std::memcpy(static_cast<void*>(&copy), &original, sizeof(copy));
  EXPECT_STREQ(copy.message, original.message);
  EXPECT_EQ(copy.result, RESULT_STARTUP_FAILED);
  EXPECT_EQ(copy.line, 42);

  d3du_testing::ScopedAllocationFault fault(1);
  EXPECT_EQ(new CD3DXException("x", RESULT_OK, 0), nullptr);
}

}  // namespace
