#include "tools/brand_setup/version_block.h"

#include "base/setup_ini.h"
#include "tools/brand_setup/byte_writer.h"

namespace brand_setup {
namespace {

std::u16string Utf16(std::string_view text) {
  std::u32string codePoints;
  setup_ini::DecodeUtf8(text, &codePoints);
  std::u16string units;
  for (char32_t c : codePoints) {
    if (c > 0xFFFF) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  return units;
}

void PutText(std::vector<uint8_t>* out, const std::u16string& text) {
  for (char16_t unit : text) PutWord(out, unit);
  PutWord(out, 0);
}
void Align(std::vector<uint8_t>* out) {
  while (out->size() % 4 != 0) out->push_back(0);
}

// One block of the tree: its length, its value's length (in words for a
// text, in bytes otherwise), its type (1 for text), its key, its value and
// its children, each from a four-byte boundary. The length counts the
// children, not the padding after the last.
std::vector<uint8_t> Block(const std::u16string& key, uint16_t type, uint16_t valueLength,
                           const std::vector<uint8_t>& value, const std::vector<std::vector<uint8_t>>& children) {
  std::vector<uint8_t> block;
  PutWord(&block, 0);
  PutWord(&block, valueLength);
  PutWord(&block, type);
  PutText(&block, key);
  Align(&block);
  block.insert(block.end(), value.begin(), value.end());
  for (const std::vector<uint8_t>& child : children) {
    Align(&block);
    block.insert(block.end(), child.begin(), child.end());
  }
  block[0] = static_cast<uint8_t>(block.size());
  block[1] = static_cast<uint8_t>(block.size() >> 8);
  return block;
}

std::vector<uint8_t> TextBlock(const char16_t* key, const std::string& text) {
  const std::u16string units = Utf16(text);
  std::vector<uint8_t> value;
  PutText(&value, units);
  return Block(key, 1, static_cast<uint16_t>(units.size() + 1), value, {});
}

}  // namespace

bool ParseVersionNumbers(std::string_view text, uint16_t numbers[4]) {
  uint16_t parts[4] = {};
  size_t count = 0;
  size_t at = 0;
  while (count < 4) {
    size_t digits = 0;
    uint32_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 6) {
      value = value * 10 + static_cast<uint32_t>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || value > 0xFFFF) return false;
    parts[count++] = static_cast<uint16_t>(value);
    if (at == text.size()) break;
    if (text[at] != '.') return false;
    ++at;
  }
  if (at != text.size() || count < 3) return false;
  for (size_t i = 0; i < 4; ++i) numbers[i] = parts[i];
  return true;
}

std::vector<uint8_t> VersionResource(const VersionTexts& texts) {
  const uint32_t most = (static_cast<uint32_t>(texts.numbers[0]) << 16) | texts.numbers[1];
  const uint32_t least = (static_cast<uint32_t>(texts.numbers[2]) << 16) | texts.numbers[3];
  std::vector<uint8_t> fixed;
  PutDword(&fixed, 0xFEEF04BD);  // the fixed part's signature
  PutDword(&fixed, 0x00010000);  // its version
  PutDword(&fixed, most);        // the file's version
  PutDword(&fixed, least);
  PutDword(&fixed, most);  // the product's
  PutDword(&fixed, least);
  PutDword(&fixed, 0x3F);     // the flags that mean anything
  PutDword(&fixed, 0);        // none of them set: a release
  PutDword(&fixed, 0x40004);  // for Windows NT, 32-bit calls
  PutDword(&fixed, 1);        // a program
  PutDword(&fixed, 0);
  PutDword(&fixed, 0);  // no date: the same inputs give the same bytes
  PutDword(&fixed, 0);

  std::string internalName = texts.fileName;
  if (internalName.size() > 4 && internalName.compare(internalName.size() - 4, 4, ".exe") == 0) {
    internalName.resize(internalName.size() - 4);
  }
  std::vector<std::vector<uint8_t>> strings = {
      TextBlock(u"CompanyName", texts.company),   TextBlock(u"FileDescription", texts.description),
      TextBlock(u"FileVersion", texts.version),   TextBlock(u"InternalName", internalName),
  };
  if (!texts.copyright.empty()) strings.push_back(TextBlock(u"LegalCopyright", texts.copyright));
  strings.push_back(TextBlock(u"OriginalFilename", texts.fileName));
  strings.push_back(TextBlock(u"ProductName", texts.product));
  strings.push_back(TextBlock(u"ProductVersion", texts.version));

  const std::vector<uint8_t> table = Block(u"040904B0", 1, 0, {}, strings);
  const std::vector<uint8_t> stringInfo = Block(u"StringFileInfo", 1, 0, {}, {table});
  std::vector<uint8_t> translation;
  PutWord(&translation, 0x0409);  // US English
  PutWord(&translation, 1200);    // Unicode
  const std::vector<uint8_t> var = Block(u"Translation", 0, 4, translation, {});
  const std::vector<uint8_t> varInfo = Block(u"VarFileInfo", 1, 0, {}, {var});
  return Block(u"VS_VERSION_INFO", 0, static_cast<uint16_t>(fixed.size()), fixed, {stringInfo, varInfo});
}

}  // namespace brand_setup
