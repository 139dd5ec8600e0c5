// setup.exe's command line as an installer writes it.
#include "app/setup_auto.h"

#include <gtest/gtest.h>

namespace {

TEST(SetupCommandLine, SplitsAsWindowsProgramsDo) {
  const struct {
    const char* line;
    std::vector<std::string> arguments;
  } cases[] = {
      {"", {}},
      {"  /auto\t/replace ", {"/auto", "/replace"}},
      {"/auto /log \"C:\\Program Files (x86)\\Game\\auto.log\"",
       {"/auto", "/log", "C:\\Program Files (x86)\\Game\\auto.log"}},
      {"/log C:\\Temp\\", {"/log", "C:\\Temp\\"}},
      {"/log \"C:\\Temp\\\\\" /auto", {"/log", "C:\\Temp\\", "/auto"}},
      {"a\\\"b \"c d\"e \"\"", {"a\"b", "c de", ""}},
      {"\"unclosed quote", {"unclosed quote"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
  }
  // A null line gives no arguments, just as an empty one does.
  EXPECT_TRUE(SplitCommandLine(nullptr).empty());
}

TEST(SetupCommandLine, OptionsInEitherStyleAndCaseAndTheirFaults) {
  SetupOptions options;
  std::string error;
  ASSERT_TRUE(ParseSetupOptions({"-AUTO", "/Replace", "-log", "x.log"}, &options, &error));
  EXPECT_TRUE(options.automatic);
  EXPECT_TRUE(options.replace);
  EXPECT_EQ(options.logFile, "x.log");

  // The options object is reused, so an empty list must clear the automatic flag set by the parse
  // before.
  ASSERT_TRUE(ParseSetupOptions({}, &options, &error));
  EXPECT_FALSE(options.automatic);

  // The first fault is named; a log named after it is still known, so the
  // fault can be written there.
  EXPECT_FALSE(ParseSetupOptions({"/auto", "/silent", "/log", "x.log", "extra"}, &options, &error));
  EXPECT_EQ(error, "unknown option /silent");
  EXPECT_TRUE(options.automatic);
  EXPECT_EQ(options.logFile, "x.log");
  EXPECT_FALSE(ParseSetupOptions({"/auto", "/log"}, &options, &error));
  EXPECT_EQ(error, "/log needs a file");
  // The splitter turns an empty pair of quotes into an empty argument, which is refused as a log
  // name.
  EXPECT_FALSE(ParseSetupOptions({"/auto", "/log", ""}, &options, &error));
  // Options match whole: a word that only begins with /auto must not switch automatic on.
  EXPECT_FALSE(ParseSetupOptions({"/autoreplace"}, &options, &error));
  EXPECT_FALSE(options.automatic);
}

}  // namespace
