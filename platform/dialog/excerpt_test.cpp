// Quoting outside text in messages: short, and printable whatever it holds.
#include "platform/dialog/excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Excerpt, EscapesEveryByteThatIsNotPrintableAscii) {
  const struct {
    std::string text;
    std::string excerpt;
  } cases[] = {
      {"", ""},
      {"plain text ~/", "plain text ~/"},
      {"a\"b\\c", "a\\\"b\\\\c"},
      {"\t\n\r", "\\t\\n\\r"},
      {std::string("\0\x01\x1F\x7F", 4), "\\x00\\x01\\x1F\\x7F"},
      {"caf\xC3\xA9", "caf\\xC3\\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(dlghost::Excerpt(c.text), c.excerpt) << c.text;
}

TEST(Excerpt, CutsLongTextAtEitherEnd) {
  // Exactly 32 bytes still fit, so neither function cuts or adds dots.
  const std::string exact(dlghost::kExcerptBytes, 'a');
  EXPECT_EQ(dlghost::Excerpt(exact), exact);
  EXPECT_EQ(dlghost::ExcerptTail(exact), exact);

  // The control byte is the fifth from the end, so the 32-byte tail is 27 x's, that byte and
  // "tail". It counts as one byte of the limit although its escape takes four characters; at the
  // front, "head" leaves room for 28 x's.
  const std::string huge = "head" + std::string(10 << 20, 'x') + "\x01tail";
  const std::string front = dlghost::Excerpt(huge);
  EXPECT_EQ(front, "head" + std::string(dlghost::kExcerptBytes - 4, 'x') + "...");
  const std::string back = dlghost::ExcerptTail(huge);
  EXPECT_EQ(back, "..." + std::string(dlghost::kExcerptBytes - 5, 'x') + "\\x01tail");
}

}  // namespace
