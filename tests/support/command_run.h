// Running a program of the build as a player or a team would, through the
// shell, for the scenario tests of the Linux programs.
#ifndef TESTS_SUPPORT_COMMAND_RUN_H_
#define TESTS_SUPPORT_COMMAND_RUN_H_

#include <string>

namespace test_support {

struct CommandRun {
  int exitCode;        // the program's, 128 + the signal's number, or -1 when nothing ran
  std::string output;  // what it wrote to standard output
};

// Runs `command` with /bin/sh and waits for it.
CommandRun RunCommand(const std::string& command);

}  // namespace test_support

#endif  // TESTS_SUPPORT_COMMAND_RUN_H_
