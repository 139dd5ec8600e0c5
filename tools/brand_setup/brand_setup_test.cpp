#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/brand_setup/icon_file.h"
#include "tools/brand_setup/pe_checksum.h"
#include "tools/brand_setup/stamp_options.h"
#include "tools/brand_setup/version_block.h"

namespace brand_setup {
namespace {

void Put(std::vector<uint8_t>* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A picture of an icon: a PNG's signature and a little, or a DIB header
// of that size (the height doubled for the mask) and a few bytes.
std::vector<uint8_t> Picture(int side, bool png) {
  std::vector<uint8_t> bytes;
  if (png) {
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
    bytes.assign(signature, signature + sizeof(signature));
    return bytes;
  }
  Put(&bytes, 40, 4);
  Put(&bytes, static_cast<uint32_t>(side), 4);
  Put(&bytes, static_cast<uint32_t>(2 * side), 4);
  Put(&bytes, 1, 2);
  Put(&bytes, 32, 2);
  bytes.resize(40 + 16, 0x55);
  return bytes;
}

std::vector<uint8_t> IconFile(const std::vector<int>& sides) {
  std::vector<uint8_t> file;
  Put(&file, 0, 2);
  Put(&file, 1, 2);
  Put(&file, static_cast<uint32_t>(sides.size()), 2);
  std::vector<std::vector<uint8_t>> pictures;
  size_t offset = 6 + 16 * sides.size();
  for (int side : sides) {
    pictures.push_back(Picture(side, side == 256));
    file.push_back(static_cast<uint8_t>(side == 256 ? 0 : side));
    file.push_back(static_cast<uint8_t>(side == 256 ? 0 : side));
    file.push_back(0);
    file.push_back(0);
    Put(&file, 1, 2);
    Put(&file, 32, 2);
    Put(&file, static_cast<uint32_t>(pictures.back().size()), 4);
    Put(&file, static_cast<uint32_t>(offset), 4);
    offset += pictures.back().size();
  }
  for (const std::vector<uint8_t>& picture : pictures) file.insert(file.end(), picture.begin(), picture.end());
  return file;
}

TEST(BrandSetupIcon, AnIconOfEverySizeGivesItsPicturesAndItsGroup) {
  const std::vector<uint8_t> file = IconFile({16, 32, 48, 256});
  std::vector<IconImage> images;
  std::string reason;
  ASSERT_TRUE(ReadIconFile(file.data(), file.data() + file.size(), &images, &reason)) << reason;
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[3].width, 256);
  EXPECT_EQ(images[0].bytes, Picture(16, false));
  const std::vector<uint8_t> group = GroupIconResource(images, 1);
  ASSERT_EQ(group.size(), 6u + 4 * 14);
  EXPECT_EQ(group[4], 4);                 // four pictures
  EXPECT_EQ(group[6 + 3 * 14], 0);        // 256 is written as 0
  EXPECT_EQ(group[6 + 3 * 14 + 12], 4);   // the last is RT_ICON 4
  EXPECT_EQ(group[6 + 8], Picture(16, false).size());
}

TEST(BrandSetupIcon, WhatIsNoUsableIconIsRefusedWithWhy) {
  std::vector<uint8_t> outside = IconFile({16, 32, 48, 256});
  outside[6 + 12] = 0xF0;  // the first picture's offset, far past the end
  std::vector<uint8_t> otherSize = IconFile({16, 32, 48, 256});
  otherSize[6 + 16 * 4 + 4] = 17;  // the first DIB says 17 pixels wide
  std::vector<uint8_t> cut = IconFile({16, 32, 48, 256});
  cut.resize(6 + 20);
  const std::vector<uint8_t> bitmap = {'B', 'M', 0, 0, 0, 0, 0, 0};
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reasonPart;
  } cases[] = {
      {"a bitmap", bitmap, "not an icon file"},
      {"empty", {}, "not an icon file"},
      {"no picture", {0, 0, 1, 0, 0, 0}, "without a picture"},
      {"cut short", cut, "cut short"},
      {"a picture outside", outside, "outside the file"},
      {"a bitmap of another size", otherSize, "another size"},
      {"sizes missing", IconFile({16, 32}), "no picture of 48 x 48, 256 x 256 pixels"},
      {"too large", std::vector<uint8_t>(kMaxIconFileBytes + 1, 0), "larger than 4 MiB"},
  };
  for (const auto& c : cases) {
    std::vector<IconImage> images;
    std::string reason;
    EXPECT_FALSE(ReadIconFile(c.bytes.data(), c.bytes.data() + c.bytes.size(), &images, &reason)) << c.what;
    EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.what << ": " << reason;
    EXPECT_TRUE(images.empty()) << c.what;
  }
}

// Walks the version resource as the platform does, checking each block's
// length against its parent's end; its texts by key.
struct VersionTree {
  bool valid = true;
  std::map<std::u16string, std::u16string> texts;
  std::vector<uint8_t> fixed;
};

uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void Walk(const std::vector<uint8_t>& bytes, size_t at, size_t end, VersionTree* tree) {
  if (end > bytes.size() || at + 6 > end) {
    tree->valid = false;
    return;
  }
  const size_t length = Word(bytes, at), valueLength = Word(bytes, at + 2), type = Word(bytes, at + 4);
  if (length < 6 || at + length > end) {
    tree->valid = false;
    return;
  }
  const size_t blockEnd = at + length;
  std::u16string key;
  size_t p = at + 6;
  for (; p + 1 < blockEnd && Word(bytes, p) != 0; p += 2) key.push_back(static_cast<char16_t>(Word(bytes, p)));
  p = (p + 2 + 3) / 4 * 4;
  const size_t valueBytes = type == 1 ? 2 * valueLength : valueLength;
  if (p + valueBytes > blockEnd) {
    tree->valid = false;
    return;
  }
  if (type == 1 && valueLength > 0) {
    std::u16string value;
    for (size_t v = 0; v + 1 < valueLength; ++v) value.push_back(static_cast<char16_t>(Word(bytes, p + 2 * v)));
    tree->texts[key] = value;
  } else if (key == u"VS_VERSION_INFO") {
    tree->fixed.assign(bytes.begin() + static_cast<long>(p), bytes.begin() + static_cast<long>(p + valueBytes));
  }
  for (p = (p + valueBytes + 3) / 4 * 4; p < blockEnd; p = (p + Word(bytes, p) + 3) / 4 * 4) {
    Walk(bytes, p, blockEnd, tree);
    if (!tree->valid) return;
  }
}

TEST(BrandSetupVersion, TheBlockReadsBackAsWindowsReadsIt) {
  VersionTexts texts;
  texts.product = "Starfall";
  texts.company = "Nebula\xE2\x80\x99s Works";
  texts.version = "1.2.3";
  texts.copyright = "\xC2\xA9 2026 Nebula";
  texts.description = "Starfall setup";
  texts.fileName = "setup.exe";
  ASSERT_TRUE(ParseVersionNumbers(texts.version, texts.numbers));
  const std::vector<uint8_t> block = VersionResource(texts);
  EXPECT_EQ(Word(block, 0), block.size());
  VersionTree tree;
  Walk(block, 0, block.size(), &tree);
  ASSERT_TRUE(tree.valid);
  EXPECT_EQ(tree.texts[u"ProductName"], u"Starfall");
  EXPECT_EQ(tree.texts[u"CompanyName"], u"Nebula\u2019s Works");
  EXPECT_EQ(tree.texts[u"LegalCopyright"], u"\u00A9 2026 Nebula");
  EXPECT_EQ(tree.texts[u"FileVersion"], u"1.2.3");
  EXPECT_EQ(tree.texts[u"ProductVersion"], u"1.2.3");
  EXPECT_EQ(tree.texts[u"FileDescription"], u"Starfall setup");
  EXPECT_EQ(tree.texts[u"InternalName"], u"setup");
  ASSERT_EQ(tree.fixed.size(), 52u);
  EXPECT_EQ(Word(tree.fixed, 0), 0x04BD);
  EXPECT_EQ(Word(tree.fixed, 10), 1);  // the file version's high words: 1.2
  EXPECT_EQ(Word(tree.fixed, 8), 2);
  EXPECT_EQ(Word(tree.fixed, 14), 3);
  EXPECT_EQ(VersionResource(texts), block) << "the same texts give the same bytes";
  texts.copyright.clear();
  VersionTree without;
  Walk(VersionResource(texts), 0, VersionResource(texts).size(), &without);
  EXPECT_TRUE(without.valid);
  EXPECT_EQ(without.texts.count(u"LegalCopyright"), 0u);
}

TEST(BrandSetupVersion, VersionsAreThreeOrFourPartsOfSixteenBits) {
  uint16_t numbers[4] = {9, 9, 9, 9};
  EXPECT_TRUE(ParseVersionNumbers("1.2.3", numbers));
  EXPECT_EQ(numbers[3], 0);
  EXPECT_TRUE(ParseVersionNumbers("65535.0.10.7", numbers));
  EXPECT_EQ(numbers[0], 65535);
  EXPECT_EQ(numbers[3], 7);
  for (const char* bad : {"", "1.2", "1.2.3.4.5", "1..3", "1.2.65536", "1.2.3-beta", "-1.2.3", "1.2.3.", "v1.2.3",
                          "1.2.0000003"}) {
    EXPECT_FALSE(ParseVersionNumbers(bad, numbers)) << bad;
  }
}

TEST(BrandSetupOptions, ACompleteLineAndEachRefusal) {
  const std::vector<std::string> good = {"--icon",    "game.ico", "--product", "Starfall",  "--company",
                                         "Nebula",    "--version", "1.2.0",    "setup.exe", "out\\starfall-setup.exe"};
  const StampOptions parsed = ParseStampOptions(good);
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.input, "setup.exe");
  EXPECT_EQ(parsed.texts.fileName, "starfall-setup.exe");
  EXPECT_EQ(parsed.texts.description, "Starfall");
  EXPECT_EQ(parsed.texts.numbers[1], 2);

  const auto with = [&good](std::vector<std::string> change) {
    std::vector<std::string> arguments = good;
    arguments.insert(arguments.begin(), change.begin(), change.end());
    return ParseStampOptions(arguments).error;
  };
  const auto without = [&good](const std::string& option) {
    std::vector<std::string> arguments;
    for (size_t i = 0; i < good.size(); ++i) {
      if (good[i] == option) {
        ++i;
      } else {
        arguments.push_back(good[i]);
      }
    }
    return ParseStampOptions(arguments).error;
  };
  EXPECT_NE(with({"--product", "again"}).find("--product given twice"), std::string::npos);
  EXPECT_NE(with({"--copyright", std::string(256, 'x')}).find("longer than 255"), std::string::npos);
  EXPECT_NE(with({"--description", "a\tb"}).find("control character"), std::string::npos);
  EXPECT_NE(with({"--copyright", "\xC3("}).find("not valid UTF-8"), std::string::npos);
  EXPECT_NE(with({"--colour", "red"}).find("unknown option --colour"), std::string::npos);
  EXPECT_NE(with({"third.exe"}).find("no more"), std::string::npos);
  EXPECT_NE(without("--company").find("--company is missing"), std::string::npos);
  EXPECT_NE(without("--icon").find("--icon names no icon"), std::string::npos);
  std::vector<std::string> badVersion = good;
  badVersion[7] = "1.2";
  EXPECT_NE(ParseStampOptions(badVersion).error.find("--version is no version"), std::string::npos);
  EXPECT_NE(ParseStampOptions({"--icon"}).error.find("needs a value"), std::string::npos);
  EXPECT_TRUE(ParseStampOptions({"--help"}).help);
}

// A header of the smallest form: "MZ", the PE header at 0x40, its checksum
// at 0x40 + 88; the sum by hand: the words with carries folded, plus the
// length.
TEST(BrandSetupChecksum, WordsWithTheirCarriesFoldedPlusTheLength) {
  std::vector<uint8_t> file(0x40 + 4 + 20 + 68 + 1, 0);
  file[0] = 'M';
  file[1] = 'Z';
  file[0x3C] = 0x40;
  file[0x40] = 'P';
  file[0x41] = 'E';
  size_t offset = 0;
  ASSERT_TRUE(PeChecksumOffset(file, &offset));
  EXPECT_EQ(offset, 0x40u + 88);
  // Two words of 0xFFFF carry into each other; the field itself counts as
  // nothing; the odd last byte is a word of its own.
  file[0x60] = file[0x61] = file[0x62] = file[0x63] = 0xFF;
  file[offset] = file[offset + 3] = 0x77;
  file.back() = 0x05;
  const uint32_t words = 0x5A4D + 0x0040 + 0x4550 + 0xFFFF + 0xFFFF + 0x0005;
  uint32_t folded = words;
  while (folded > 0xFFFF) folded = (folded & 0xFFFF) + (folded >> 16);
  EXPECT_EQ(PeChecksum(file, offset), folded + file.size());
  file[0x3C] = 0xF0;  // the header past the end
  EXPECT_FALSE(PeChecksumOffset(file, &offset));
}

}  // namespace
}  // namespace brand_setup
