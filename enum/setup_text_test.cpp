// setup.cfg as the game reads it: every form the setup program writes, and
// the first byte of anything else, by line and column.
#include "enum/d3dx_setup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/scratch_folder.h"
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/linux/host_settings.h"
#endif

namespace {

// All three keys are 14 bytes long with their bracket, so the first number starts at column 15.
// With a one-digit number the "] " takes columns 16 and 17, and the name or the width starts at
// column 18. The columns expected of refused texts are counted from this layout.
const std::string kLine1 = "D3DDRIVER:   [1] Example Display Adapter \\ Direct3D HAL";
const std::string kLine2 = "MODE:        [5] 640x480x16";
const std::string kLine3 = "SOUNDDRIVER: [0] Example Sound Device";
// Strings of one file are initialized in the order they are defined, so this one has to stay below
// the three it joins.
const std::string kGood = kLine1 + "\n" + kLine2 + "\n" + kLine3 + "\n";

// The text in a buffer of exactly its size, so that the sanitizers catch a
// read past the end.
bool Parse(const std::string& text, SetupChoice* choice, SetupParseError* error) {
  // For an empty text this is an array of no bytes, but still not a null pointer. The parser
  // therefore gets past its argument check and reports that the file ends early, where a null text
  // would leave the error record alone.
  std::unique_ptr<char[]> exact(new char[text.size()]);
  std::memcpy(exact.get(), text.data(), text.size());
  return D3DXParseSetupText(exact.get(), text.size(), choice, error);
}

TEST(SetupText, ReadsTheThreeLinesOfTheSetupProgram) {
  SetupChoice choice{};
  SetupParseError error{};
  ASSERT_TRUE(Parse(kGood, &choice, &error)) << error.line << ":" << error.column << " "
                                             << error.message;
  EXPECT_EQ(choice.deviceHandle, 1);
  EXPECT_STREQ(choice.deviceName, "Example Display Adapter \\ Direct3D HAL");
  EXPECT_EQ(choice.modeIndex, 5);
  EXPECT_EQ(choice.width, 640u);
  EXPECT_EQ(choice.height, 480u);
  EXPECT_EQ(choice.bitsPerPixel, 16u);
  // The position decides this, not the name: 0 or more in the brackets turns sound on.
  EXPECT_TRUE(choice.soundEnabled);
  EXPECT_EQ(choice.soundPosition, 0);
  EXPECT_STREQ(choice.soundName, "Example Sound Device");
}

// The expected names are bare pointers, so a string that a row takes c_str() from must outlive the
// table. The mode index, height and depth are not compared here.
struct Accepted {
  const char* what;
  std::string text;
  const char* deviceName;
  int deviceHandle;
  DWORD width;
  bool soundEnabled;
  int soundPosition;
  const char* soundName;
};

// A failed ASSERT returns from this helper alone, so the caller's loop still goes on to its next
// row.
void ExpectAccepted(const Accepted& c) {
  SetupChoice choice{};
  SetupParseError error{};
  ASSERT_TRUE(Parse(c.text, &choice, &error))
      << error.line << ":" << error.column << " " << error.message;
  EXPECT_STREQ(choice.deviceName, c.deviceName);
  EXPECT_EQ(choice.deviceHandle, c.deviceHandle);
  EXPECT_EQ(choice.width, c.width);
  // The parser stores exactly 1 or 0, which is what lets a bool stand on the other side.
  EXPECT_EQ(choice.soundEnabled, c.soundEnabled);
  EXPECT_EQ(choice.soundPosition, c.soundPosition);
  EXPECT_STREQ(choice.soundName, c.soundName);
}

TEST(SetupText, AcceptsEveryFormTheWriterProduces) {
  // This is the longest name that fits, with one more place in the buffer for the closing NUL.
  const std::string longName(255, 'n');
  // Once the first "] " is read, a name runs to the next CR or LF, so brackets and keywords inside
  // it mean nothing. DISABLED turns sound off at position -1 alone; at 0 it is an ordinary name.
  // The lowest handle is written as -2147483647 - 1 because 2147483648 by itself does not fit an
  // int.
  const Accepted cases[] = {
      {"CR LF endings", kLine1 + "\r\n" + kLine2 + "\r\n" + kLine3 + "\r\n",
       "Example Display Adapter \\ Direct3D HAL", 1, 640, true, 0, "Example Sound Device"},
      {"mixed endings", kLine1 + "\r\n" + kLine2 + "\n" + kLine3 + "\r\n",
       "Example Display Adapter \\ Direct3D HAL", 1, 640, true, 0, "Example Sound Device"},
      {"sound disabled", kLine1 + "\n" + kLine2 + "\nSOUNDDRIVER: [-1] DISABLED\n",
       "Example Display Adapter \\ Direct3D HAL", 1, 640, false, -1, ""},
      {"a sound device named DISABLED", kLine1 + "\n" + kLine2 + "\nSOUNDDRIVER: [0] DISABLED\n",
       "Example Display Adapter \\ Direct3D HAL", 1, 640, true, 0, "DISABLED"},
      {"empty names", "D3DDRIVER:   [0] \n" + kLine2 + "\nSOUNDDRIVER: [3] \n", "", 0, 640, true,
       3, ""},
      {"names of 255 bytes",
       "D3DDRIVER:   [2] " + longName + "\n" + kLine2 + "\nSOUNDDRIVER: [1] " + longName + "\n",
       longName.c_str(), 2, 640, true, 1, longName.c_str()},
      {"keywords, brackets and spaces inside names",
       "D3DDRIVER:   [7] A ] [3] MODE:        [1] 1x1x1  \n" + kLine2 +
           "\nSOUNDDRIVER: [2] ]SOUNDDRIVER: [-1] DISABLED\n",
       "A ] [3] MODE:        [1] 1x1x1  ", 7, 640, true, 2, "]SOUNDDRIVER: [-1] DISABLED"},
      {"extreme numbers",
       "D3DDRIVER:   [-2147483648] d\nMODE:        [2147483647] 4294967295x1x32\n"
       "SOUNDDRIVER: [2147483647] s\n",
       "d", -2147483647 - 1, 4294967295u, true, 2147483647, "s"},
      {"bytes above 127", "D3DDRIVER:   [0] \xC4\xE9vice\t\x01\n" + kLine2 + "\n" + kLine3 + "\n",
       "\xC4\xE9vice\t\x01", 0, 640, true, 0, "Example Sound Device"},
  };
  for (const Accepted& c : cases) {
    // The checks sit in a shared helper and fail at the same lines for every row, so the trace is
    // what tells which text was read.
    SCOPED_TRACE(c.what);
    ExpectAccepted(c);
  }
}

// What an editor leaves of the file once a player saved it again. Names keep
// their trailing spaces and tabs; the mode line and the DISABLED form do not
// need them.
TEST(SetupText, AcceptsWhatAnEditorAddsWithoutMeaning) {
  const std::string name255(255, 'n');
  const std::string disabled = "SOUNDDRIVER: [-1] DISABLED";
  // The expected device name keeps its space and the sound name its tab, while the blanks after
  // the mode are skipped. Blanks past byte 255 are dropped because the name's buffer is already
  // full. DISABLED is compared without its trailing blanks, and the stored sound name is then
  // emptied, hence the "" in those rows.
  const Accepted cases[] = {
      {"a UTF-8 byte order mark", "\xEF\xBB\xBF" + kGood, "Example Display Adapter \\ Direct3D HAL", 1,
       640, true, 0, "Example Sound Device"},
      {"no final line end", kLine1 + "\n" + kLine2 + "\n" + kLine3,
       "Example Display Adapter \\ Direct3D HAL", 1, 640, true, 0, "Example Sound Device"},
      {"blank lines after the third", kGood + "\n\r\n \t\n  ", "Example Display Adapter \\ Direct3D HAL",
       1, 640, true, 0, "Example Sound Device"},
      {"spaces and tabs at each line's end",
       kLine1 + " \r\n" + kLine2 + " \t\r\n" + kLine3 + "\t\r\n",
       "Example Display Adapter \\ Direct3D HAL ", 1, 640, true, 0, "Example Sound Device\t"},
      {"DISABLED with a space after it, no line end",
       kLine1 + "\n" + kLine2 + "\n" + disabled + " ", "Example Display Adapter \\ Direct3D HAL", 1,
       640, false, -1, ""},
      {"blanks past a name of 255 bytes",
       "D3DDRIVER:   [2] " + name255 + "  \n" + kLine2 + "\nSOUNDDRIVER: [1] " + name255 + "\t",
       name255.c_str(), 2, 640, true, 1, name255.c_str()},
      {"all of it at once", "\xEF\xBB\xBF" + kLine1 + "\r\n" + kLine2 + "\t\r\n" + disabled + "\r\n\r\n",
       "Example Display Adapter \\ Direct3D HAL", 1, 640, false, -1, ""},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectAccepted(c);
  }
}

// Lines and columns count from 1, in bytes, and a byte order mark at the start takes up no column.
// A record of 0 and 0 therefore cannot be a place in the text; the file reader uses it for a file
// it refuses as a whole.
struct Refused {
  const char* what;
  std::string text;
  int line;
  int column;
  const char* message;  // a part of the message
};

// A number too large is named at the digit that passes the limit: 2147483648 starts at column 15
// and its tenth digit is at 24, or at 25 behind a minus sign. A name starts at column 18, so its
// 256th byte is at 273. With blanks there and text after them, the first blank is still the one
// named, not the text.
TEST(SetupText, NamesLineAndColumnOfTheFirstByteThatDoesNotFit) {
  const std::string head = kLine1 + "\n" + kLine2 + "\n";
  const std::string name256(256, 'n');
  const Refused cases[] = {
      {"empty file", "", 1, 1, "file ends early"},
      {"a keyword's padding changed", "D3DDRIVER:  [1] x\n" + kLine2 + "\n" + kLine3 + "\n", 1, 13,
       "D3DDRIVER:"},
      {"lines out of order", kLine2 + "\n" + kLine1 + "\n" + kLine3 + "\n", 1, 1, "D3DDRIVER:"},
      {"a line missing", kLine1 + "\n" + kLine3 + "\n", 2, 1, "MODE:"},
      {"no space after the bracket", "D3DDRIVER:   [1]x\n", 1, 17, "\"] \""},
      {"a handle that is no number", "D3DDRIVER:   [a] x\n", 1, 15, "digit"},
      {"a plus sign", "D3DDRIVER:   [+1] x\n", 1, 15, "digit"},
      {"a leading zero", "D3DDRIVER:   [01] x\n", 1, 16, "leading zero"},
      {"negative zero", "D3DDRIVER:   [-0] x\n", 1, 16, "negative zero"},
      {"a handle past an int", "D3DDRIVER:   [2147483648] x\n", 1, 24, "too large"},
      {"a handle below an int", "D3DDRIVER:   [-2147483649] x\n", 1, 25, "too large"},
      {"a name of 256 bytes", "D3DDRIVER:   [1] " + name256 + "\n", 1, 273, "255"},
      {"a NUL byte in a name", std::string("D3DDRIVER:   [1] a\0b\n", 21), 1, 19, "NUL"},
      {"a NUL byte in a number", kLine1 + "\nMODE:        [5] 64" + std::string(1, '\0'), 2, 20,
       "NUL"},
      {"a bare CR in a name", "D3DDRIVER:   [1] a\rb\n", 1, 19, "CR without LF"},
      {"CR CR LF", "D3DDRIVER:   [1] a\r\r\n", 1, 19, "CR without LF"},
      {"a width of 0", kLine1 + "\nMODE:        [5] 0x480x16\n", 2, 18, "positive"},
      {"a depth past a DWORD", kLine1 + "\nMODE:        [5] 640x480x4294967296\n", 2, 35,
       "too large"},
      {"a negative height", kLine1 + "\nMODE:        [5] 640x-480x16\n", 2, 22, "digit"},
      {"a mode without depth", kLine1 + "\nMODE:        [5] 640x480\n", 2, 25, "\"x\""},
      {"text after the depth", kLine1 + "\nMODE:        [5] 640x480x16 x\n", 2, 29, "line end"},
      {"no line end after the mode", kLine1 + "\n" + kLine2 + " ", 2, 29, "file ends early"},
      {"a sound position below -1", head + "SOUNDDRIVER: [-2] Speaker\n", 3, 15, "below -1"},
      {"[-1] with a name", head + "SOUNDDRIVER: [-1] Speaker\n", 3, 19, "DISABLED"},
      {"a fourth line", kGood + "extra\n", 4, 1, "after the third line"},
      {"text after blank lines", kGood + "\r\n \t x", 5, 4, "after the third line"},
      {"a bare CR after the third line", kGood + " \r", 4, 2, "CR without LF"},
      {"a CR as the last byte of the third line", head + "SOUNDDRIVER: [0] x\r", 3, 19, "CR without LF"},
      {"only a byte order mark", "\xEF\xBB\xBF", 1, 1, "file ends early"},
      {"a line past 65535", kGood + std::string(70000, '\n') + "x", 70004, 1, "after the third line"},
      {"a column past 65535", kGood + std::string(70000, ' ') + "x", 4, 70001, "after the third line"},
      {"a space before a keyword", " " + kGood, 1, 1, "D3DDRIVER:"},
      {"a byte order mark after another", "\xEF\xBB\xBF\xEF\xBB\xBF" + kGood, 1, 1, "D3DDRIVER:"},
      {"a byte order mark cut short", "\xEF\xBB" + kGood, 1, 1, "D3DDRIVER:"},
      {"columns after a byte order mark", "\xEF\xBB\xBF" "D3DDRIVER:   [x", 1, 15, "digit"},
      {"text after blanks past 255 bytes", "D3DDRIVER:   [1] " + std::string(255, 'n') + " x\n", 1,
       273, "255"},
      {"[-1] with a name that only starts with DISABLED", head + "SOUNDDRIVER: [-1] DISABLED x\n", 3,
       19, "DISABLED"},
      {"a file cut inside the first line", "D3DDRIV", 1, 8, "file ends early"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    SetupChoice choice{};
    choice.deviceHandle = 99;
    SetupParseError error{};
    // Unlike in the helper for accepted texts, a failure here ends the whole test and the rows
    // after it do not run.
    ASSERT_FALSE(Parse(c.text, &choice, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    EXPECT_NE(std::strstr(error.message, c.message), nullptr) << error.message;
    EXPECT_EQ(choice.deviceHandle, 99) << "a refused text changed the choice";
  }
}

// A CR that ends the text is no line end, whatever byte the memory holds
// after the text: here an LF, which a read one byte too far would take.
TEST(SetupText, ACrThatEndsTheTextIsNotPairedWithTheByteAfterIt) {
  const std::string head = kLine1 + "\n" + kLine2 + "\n";
  // The first text meets its CR at the end of the sound name, the second in the blank lines after
  // the third line, so both ways into the line end check are covered.
  for (const std::string& text : {head + "SOUNDDRIVER: [0] x\r\n", kGood + "\r\n"}) {
    // Both texts begin with the same two lines, so cutting that many bytes leaves the part that
    // differs.
    SCOPED_TRACE(text.substr(head.size()));
    SetupChoice choice{};
    SetupParseError error{};
    // The call goes straight to the parser, because the exact copy made by Parse would not have
    // the LF behind the last byte. The size is one short, so the LF is in memory but not part of
    // the text.
    EXPECT_FALSE(D3DXParseSetupText(text.data(), text.size() - 1, &choice, &error));
    EXPECT_NE(std::strstr(error.message, "CR without LF"), nullptr) << error.message;
  }
}

// GoogleTest builds a new fixture object for each test, so files written under a name by one test
// do not meet those of another through this member.
class SetupFileRead : public ::testing::Test {
 protected:
  // The string is returned by value, so a c_str() taken from it is good until the end of the
  // statement that calls this, and must not be kept longer.
  std::string PathOf(const char* name) const { return (folder_ / name).string(); }
  test_support::ScratchFolder folder_{"setup_text_test"};
};

TEST_F(SetupFileRead, ReadsAPlainFile) {
  ASSERT_TRUE(test_support::WriteFileText(PathOf("setup.cfg"), kGood));
  SetupChoice choice{};
  SetupParseError error{};
  ASSERT_EQ(D3DXReadSetupFile(PathOf("setup.cfg").c_str(), &choice, &error), S_OK)
      << error.message;
  EXPECT_EQ(choice.modeIndex, 5);
  EXPECT_STREQ(choice.soundName, "Example Sound Device");
}

TEST_F(SetupFileRead, MissingFileIsThePlatformsError) {
  SetupChoice choice{};
  SetupParseError error{};
  // A file that cannot be opened is answered by the result alone: the reader returns before it
  // writes to the record, so this value has to stay.
  error.line = 42;
  EXPECT_EQ(D3DXReadSetupFile(PathOf("setup.cfg").c_str(), &choice, &error),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(error.line, 42) << "the error record was touched";
}

TEST_F(SetupFileRead, ReportsDamageByLineAndColumn) {
  ASSERT_TRUE(test_support::WriteFileText(PathOf("setup.cfg"), kLine1 + "\nMODE: x\n"));
  SetupChoice choice{};
  SetupParseError error{};
  EXPECT_EQ(D3DXReadSetupFile(PathOf("setup.cfg").c_str(), &choice, &error), E_FAIL);
  EXPECT_EQ(error.line, 2);
  // "MODE: " matches the first six bytes of the key, which wants another space at column 7 where
  // the x stands.
  EXPECT_EQ(error.column, 7);
}

// The largest file is judged by its text; one byte more is not read at all.
TEST_F(SetupFileRead, RefusesAFileLargerThanTheBound) {
  std::string padded = kGood;
  padded.resize(D3DX_SETUP_FILE_MAX_SIZE, 'x');
  ASSERT_TRUE(test_support::WriteFileText(PathOf("largest"), padded));
  padded.push_back('x');
  ASSERT_TRUE(test_support::WriteFileText(PathOf("larger"), padded));
  SetupChoice choice{};
  SetupParseError error{};
  // The reader's buffer holds one byte more than the bound. A file of exactly the bound leaves
  // that byte free and goes on to the parser; one byte more fills the buffer and is refused by
  // size, with line and column 0.
  EXPECT_EQ(D3DXReadSetupFile(PathOf("largest").c_str(), &choice, &error), E_FAIL);
  EXPECT_EQ(error.line, 4);
  EXPECT_EQ(D3DXReadSetupFile(PathOf("larger").c_str(), &choice, &error), E_FAIL);
  EXPECT_EQ(error.line, 0);
  EXPECT_EQ(error.column, 0);
  EXPECT_NE(std::strstr(error.message, "larger"), nullptr) << error.message;
}

// Each odd argument gets the answer the header gives it, and touches only
// what the header says it fills.
TEST_F(SetupFileRead, OddInputsGetTheHeadersAnswers) {
  ASSERT_TRUE(std::filesystem::create_directory(PathOf("setup.cfg")));
  const std::string folder = PathOf("setup.cfg");
  const std::string missing = PathOf("missing.cfg");
  // The parser answers with an int and the reader with an HRESULT, and both share one result
  // column. S_OK is 0 too, the same as kNotParsed, so a row for a read that succeeds would need
  // another way to say that the choice was filled.
  constexpr HRESULT kParsed = 1;
  constexpr HRESULT kNotParsed = 0;
  struct OddCase {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so the two paths come in as
    // arguments. The rows that return the parser's int directly spell out HRESULT, as the deduced
    // type would otherwise be int and need not match the pointer.
    HRESULT (*call)(const std::string& folder, const std::string& missing, SetupChoice*,
                    SetupParseError*);
    HRESULT result;
    bool errorFilled;  // else the record is as it was
    const char* message;
  };
  const OddCase cases[] = {
      {"parse: null text, size 0",
       [](const std::string&, const std::string&, SetupChoice* c, SetupParseError* e) -> HRESULT {
         return D3DXParseSetupText(nullptr, 0, c, e);
       },
       kNotParsed, false, nullptr},
      {"parse: null text, size 5",
       [](const std::string&, const std::string&, SetupChoice* c, SetupParseError* e) -> HRESULT {
         return D3DXParseSetupText(nullptr, 5, c, e);
       },
       kNotParsed, false, nullptr},
      {"parse: null choice",
       [](const std::string&, const std::string&, SetupChoice*, SetupParseError* e) -> HRESULT {
         return D3DXParseSetupText("x", 1, nullptr, e);
       },
       kNotParsed, false, nullptr},
      {"parse: an empty text",
       [](const std::string&, const std::string&, SetupChoice* c, SetupParseError* e) -> HRESULT {
         // The pointer is not null, so this gets as far as the cursor, which finds the end where
         // the first key should begin and fills the record.
         return D3DXParseSetupText("", 0, c, e);
       },
       kNotParsed, true, "file ends early"},
      {"parse: the good text",
       [](const std::string&, const std::string&, SetupChoice* c, SetupParseError* e) -> HRESULT {
         return D3DXParseSetupText(kGood.data(), kGood.size(), c, e) != 0 ? kParsed : kNotParsed;
       },
       kParsed, false, nullptr},
      {"read: null path",
       [](const std::string&, const std::string&, SetupChoice* c, SetupParseError* e) {
         return D3DXReadSetupFile(nullptr, c, e);
       },
       E_INVALIDARG, false, nullptr},
      {"read: null error record",
       [](const std::string& f, const std::string&, SetupChoice* c, SetupParseError*) {
         // The path names the folder, yet the answer is E_INVALIDARG and not E_FAIL, because the
         // arguments are checked before the path is opened.
         return D3DXReadSetupFile(f.c_str(), c, nullptr);
       },
       E_INVALIDARG, false, nullptr},
      {"read: a folder named setup.cfg",
       [](const std::string& f, const std::string&, SetupChoice* c, SetupParseError* e) {
         return D3DXReadSetupFile(f.c_str(), c, e);
       },
       E_FAIL, true, "not a plain file"},
      {"read: a missing file",
       [](const std::string&, const std::string& m, SetupChoice* c, SetupParseError* e) {
         return D3DXReadSetupFile(m.c_str(), c, e);
       },
       HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), false, nullptr},
  };
  for (const OddCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetupChoice choice{};
    choice.deviceHandle = 99;
    // The record starts with values none of the calls would write, so a row that expects no error
    // text can check that every field is as it was.
    SetupParseError error{42, 43, "untouched"};
    EXPECT_EQ(c.call(folder, missing, &choice, &error), c.result);
    // The good text carries handle 1; every other row must leave the 99.
    EXPECT_EQ(choice.deviceHandle, c.result == kParsed ? 1 : 99);
    if (c.errorFilled) {
      EXPECT_NE(std::strstr(error.message, c.message), nullptr) << error.message;
      if (c.result == E_FAIL) {
        EXPECT_EQ(error.line, 0);
        EXPECT_EQ(error.column, 0);
      }
    } else {
      EXPECT_EQ(error.line, 42);
      EXPECT_EQ(error.column, 43);
      EXPECT_STREQ(error.message, "untouched");
    }
  }
}

TEST_F(SetupFileRead, RefusesWhatIsNoPlainFileWithoutWaiting) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs or device links in its file system";
#else
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so a reader
  // that opened it the plain way would hang this test. The mode lets the owner read it, so a
  // refusal is not about permissions.
  ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0) << std::strerror(errno);
  // Reading /dev/zero never reaches an end. A link to it stands in for a device file because
  // making a device node needs special rights.
  ASSERT_EQ(symlink("/dev/zero", PathOf("device").c_str()), 0) << std::strerror(errno);
  for (const char* name : {"fifo", "device"}) {
    SCOPED_TRACE(name);
    SetupChoice choice{};
    SetupParseError error{};
    EXPECT_EQ(D3DXReadSetupFile(PathOf(name).c_str(), &choice, &error), E_FAIL);
    EXPECT_EQ(error.line, 0);
    EXPECT_STREQ(error.message, "not a plain file");
  }
#endif
}

#ifndef _WIN32
// The game started from its folder finds the player's choice wherever
// setup.exe left it, and says which file that was.
class SetupChoiceRead : public SetupFileRead {
 protected:
  void SetUp() override {
    // The current folder belongs to the whole process, so it is kept for TearDown before it is
    // changed below.
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(folder_ / "game");
    std::filesystem::current_path(folder_ / "game");
    host::SetLocalAppDataDirectory(PathOf("appdata"));
    // relative_path() drops the leading slash. Joining an absolute path with / would throw away
    // everything to its left, and the copy would end up in the game folder itself. With the game
    // in /tmp/s/game, the file is appdata/VirtualStore/tmp/s/game/setup.cfg under the scratch
    // folder.
    copy_ = folder_.path() / "appdata" / "VirtualStore" /
            (folder_ / "game").relative_path() / "setup.cfg";
    // Only the folders are made here, so a test begins with no player's copy and writes one when
    // it wants it.
    std::filesystem::create_directories(copy_.parent_path());
    // The link names the program that is running, so in a copy of the test program started
    // elsewhere this is the copy's folder.
    beside_ = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "setup.cfg";
  }
  // This runs even when an ASSERT ended the test early, so later tests in the process do not start
  // in a scratch folder.
  void TearDown() override {
    host::SetLocalAppDataDirectory("");
    std::filesystem::current_path(previous_);
  }
  std::filesystem::path previous_;
  std::filesystem::path copy_;
  std::filesystem::path beside_;
};

TEST_F(SetupChoiceRead, ThePlayersCopyThenTheFolderThenBesideTheProgram) {
  const std::string inFolder = PathOf("game/setup.cfg");
  // The other device name makes the parsed choice itself show which of the two files was read.
  const std::string other = "D3DDRIVER:   [2] Other\n" + kLine2 + "\n" + kLine3 + "\n";
  SetupChoice choice{};
  SetupParseError error{};
  SetupFileSource source{};
  // Nothing anywhere: the test's own program folder holds no setup.cfg.
  ASSERT_FALSE(std::filesystem::exists(beside_));
  // Old values are put in first, to show that a search that finds nothing clears the source
  // instead of leaving it as it was.
  source.place = D3DX_SETUP_PLACE_FOLDER;
  source.path[0] = L'x';
  std::strcpy(source.pathUtf8, "x");
  EXPECT_EQ(D3DXReadSetupChoice(&choice, &error, &source), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(source.place, D3DX_SETUP_PLACE_NONE);
  EXPECT_EQ(source.path[0], L'\0');
  EXPECT_STREQ(source.pathUtf8, "");

  ASSERT_TRUE(test_support::WriteFileText(inFolder, other));
  ASSERT_EQ(D3DXReadSetupChoice(&choice, &error, &source), S_OK);
  EXPECT_EQ(source.place, D3DX_SETUP_PLACE_FOLDER);
  EXPECT_EQ(std::string(source.pathUtf8), inFolder);
  EXPECT_STREQ(choice.deviceName, "Other");

  // The file in the game folder is still there, so this checks that the player's copy goes first,
  // not just that it can be found.
  ASSERT_TRUE(test_support::WriteFileText(copy_, kGood));
  ASSERT_EQ(D3DXReadSetupChoice(&choice, &error, &source), S_OK);
  EXPECT_EQ(source.place, D3DX_SETUP_PLACE_PLAYER);
  EXPECT_EQ(std::string(source.pathUtf8), copy_.string());
  EXPECT_EQ(std::wstring(source.path), copy_.wstring());
  EXPECT_STREQ(choice.deviceName, "Example Display Adapter \\ Direct3D HAL");

  // A damaged copy is the player's latest word: reported, not passed over.
  ASSERT_TRUE(test_support::WriteFileText(copy_, kLine1 + "\nMODE: x\n"));
  // The source may be null; the choice is read in the same way without it.
  EXPECT_EQ(D3DXReadSetupChoice(&choice, &error, nullptr), E_FAIL);
  EXPECT_EQ(error.line, 2);
  source.place = D3DX_SETUP_PLACE_NONE;
  // The text is what tells a call that left the source alone from one that cleared it, since the
  // place would be NONE in both cases.
  std::strcpy(source.pathUtf8, "untouched");
  EXPECT_EQ(D3DXReadSetupChoice(nullptr, &error, &source), E_INVALIDARG);
  EXPECT_EQ(source.place, D3DX_SETUP_PLACE_NONE) << "a refused call touched the source";
  EXPECT_STREQ(source.pathUtf8, "untouched");
}

// The program's own folder is shared by every test run from it, so a copy of
// this program in a folder of the test's own is the game here, started from
// another folder that holds no setup.cfg.
TEST_F(SetupChoiceRead, AGameStartedFromAnotherFolderFindsTheFileBesideIt) {
  SetupChoice choice{};
  SetupParseError error{};
  SetupFileSource source{};
  // This test runs twice: first as the outer test, then inside the copied program, where the
  // variable is set. The inner run has its own empty game folder from SetUp, so the file beside
  // the copy is the one left to find. The return keeps it from starting a further copy.
  if (std::getenv("D3DU_BESIDE_PROBE") != nullptr) {
    ASSERT_EQ(D3DXReadSetupChoice(&choice, &error, &source), S_OK);
    EXPECT_EQ(source.place, D3DX_SETUP_PLACE_EXECUTABLE);
    EXPECT_EQ(std::string(source.pathUtf8), beside_.string());
    return;
  }
  const std::filesystem::path bin = folder_ / "bin";
  std::filesystem::create_directories(bin);
  // copy_file follows the link, so this copies the program itself.
  std::filesystem::copy_file("/proc/self/exe", bin / "probe");
  std::filesystem::permissions(bin / "probe", std::filesystem::perms::owner_all);
  ASSERT_TRUE(test_support::WriteFileText(bin / "setup.cfg", kGood));
  // The quotes keep a path with spaces in one piece. A pipeline's status is that of its last
  // command, so grep decides, not the probe. It asks for one passed test because a filter that
  // matches nothing also ends without a failure; the name in the filter has to change along with
  // the test's.
  const std::string command = "D3DU_BESIDE_PROBE=1 '" + (bin / "probe").string() +
                              "' --gtest_filter=SetupChoiceRead.AGameStartedFromAnotherFolderFindsTheFileBesideIt"
                              " | grep -q 'PASSED.*1 test'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}
#endif

}  // namespace
