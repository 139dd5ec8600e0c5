/*
 * Runs a shell command through popen, drains its output to the end and only then reaps it, so a
 * full pipe cannot stall the child.
 */
#include "tests/support/command_run.h"

#include <sys/wait.h>

#include <cstdio>

namespace test_support {

CommandRun RunCommand(const std::string& command) {
  CommandRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace test_support
