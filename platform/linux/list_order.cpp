/*
 * Orders texts in two passes over the same weights: first without hyphens and apostrophes, then,
 * on a tie, with them.
 */
#include "platform/linux/list_order.h"

#include <cctype>
#include <cstring>

namespace {

bool Ignorable(unsigned char c) { return c == '-' || c == '\''; }

// Classes lie 0x100 apart, so class outranks value: '9' is 0x239, 'a' and 'A' both 0x361. High
// bytes are taken first, before the locale's isalpha can claim them.
int Weight(unsigned char c) {
  if (c >= 0x80) return 0x400 + c;
  if (std::isalpha(c)) return 0x300 + std::tolower(c);
  if (std::isdigit(c)) return 0x200 + c;
  if (c >= 0x20) return 0x100 + c;
  return c;
}

int CompareWeights(const char* a, const char* b, bool skipIgnorable) {
  const size_t aSize = std::strlen(a);
  const size_t bSize = std::strlen(b);
  size_t i = 0;
  size_t j = 0;
  for (;;) {
    while (skipIgnorable && i < aSize && Ignorable(static_cast<unsigned char>(a[i]))) ++i;
    while (skipIgnorable && j < bSize && Ignorable(static_cast<unsigned char>(b[j]))) ++j;
    // The text that ends first sorts first: "ab" against "abc" gives 0 - 1 = -1.
    if (i == aSize || j == bSize) return (i == aSize ? 0 : 1) - (j == bSize ? 0 : 1);
    const int difference =
        Weight(static_cast<unsigned char>(a[i])) - Weight(static_cast<unsigned char>(b[j]));
    if (difference != 0) return difference < 0 ? -1 : 1;
    ++i;
    ++j;
  }
}

}  // namespace

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
  if (a == nullptr || b == nullptr) return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
  const int primary = CompareWeights(a, b, true);
  // "co-op" ties with "coop" at first; then '-' (0x12D) against 'o' (0x36F) puts it first.
  return primary != 0 ? primary : CompareWeights(a, b, false);
}
