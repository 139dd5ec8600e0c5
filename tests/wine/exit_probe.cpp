// A Windows program whose end is chosen by its arguments, for the test of
// the Wine wrapper (run_under_wine_test.sh):
//   exit_probe            writes a line, exits 0
//   exit_probe exit N     writes a line, exits N
//   exit_probe silent     writes nothing, exits 0: how a program that Wine
//                         ended from outside looks to Linux
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "silent") == 0) return 0;
  std::puts("exit_probe ran");
  std::fflush(stdout);
  if (argc == 3 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  return 0;
}
