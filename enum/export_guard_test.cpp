// The handler around every public function: whatever the body throws, the
// caller (a program of any compiler, through d3dx.dll) gets a result.
#include "enum/export_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

HRESULT AsResult(HRESULT result) { return result; }
DWORD CountsNothing(HRESULT) { return 0; }

TEST(ExportGuard, EveryThrowBecomesAResult) {
  EXPECT_EQ(Guarded(AsResult, []() -> HRESULT { D3DX_RAISE(RESULT_BAD_INDEX, "bad index"); }),
            RESULT_BAD_INDEX);
  EXPECT_EQ(Guarded(AsResult, []() -> HRESULT { throw std::bad_alloc(); }), RESULT_OUT_OF_MEMORY);
  EXPECT_EQ(Guarded(AsResult, []() -> HRESULT { throw std::runtime_error("not ours"); }), E_FAIL);
  EXPECT_EQ(Guarded(AsResult, []() -> HRESULT { throw 7; }), E_FAIL);
  EXPECT_EQ(Guarded(CountsNothing, []() -> DWORD { throw std::logic_error("not ours"); }), 0u);
  EXPECT_EQ(Guarded(CountsNothing, []() -> DWORD { return 3; }), 3u);
}

}  // namespace
