// setup.exe's options: `/auto` makes the best choice for this machine without
// a window, for an installer's last step. Without /auto the program is the
// dialog and its command line is ignored, as it always was.
//
//   setup.exe /auto [/replace] [/log FILE]
//
// Options are taken in either case, with "/" or "-" (-auto, -replace,
// -log). The exit status says what happened (AutoStatus).
#ifndef APP_SETUP_AUTO_H_
#define APP_SETUP_AUTO_H_

#include <string>
#include <vector>

enum class AutoStatus : int {
  kWritten = 0,           // the best choice was written
  kKept = 1,              // a choice the game reads and can start was there and stays
  kBadOptions = 2,        // an option not known, or /log without a file
  kNoHardwareDevice = 3,  // no device the dialog would offer: nothing written
  kNotWritten = 4,        // setup.cfg could not be written: every file as it was
};

struct SetupOptions {
  bool automatic = false;
  bool replace = false;
  std::string logFile;  // empty: no log
};

// The arguments of a command line as Windows' programs split it: white
// space between arguments, double quotes around spaces, a backslash
// escaping a quote.
std::vector<std::string> SplitCommandLine(const char* commandLine);

// Reads the options. False with *error naming the first fault; the options
// read up to it (the log file among them) stay in *options.
bool ParseSetupOptions(const std::vector<std::string>& arguments, SetupOptions* options,
                       std::string* error);

// The best choice for this machine, written where OK writes it, by the same
// rules; a choice the game reads and can still start (its device found by
// name, its mode offered and, under a team's table, among the game's modes)
// is kept unless options.replace. A choice whose
// sound device is gone still starts, without sound, and is kept. With a log
// file, one line there says what happened (written only into a file this
// program creates, never through a link). The layer is ended before the
// return.
AutoStatus RunAutoSetup(const SetupOptions& options);

// The line for a command line that could not be read, written to the log
// it names (when it names one).
AutoStatus ReportBadOptions(const SetupOptions& options, const std::string& error);

#endif  // APP_SETUP_AUTO_H_
