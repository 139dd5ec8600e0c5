// brand-setup's command line: which setup.exe, the copy to write, the
// team's icon and the texts of its version information.
#ifndef TOOLS_BRAND_SETUP_STAMP_OPTIONS_H_
#define TOOLS_BRAND_SETUP_STAMP_OPTIONS_H_

#include <string>
#include <vector>

#include "tools/brand_setup/version_block.h"

namespace brand_setup {

struct StampOptions {
  std::string icon;    // the .ico file, UTF-8
  std::string input;   // the release's setup.exe
  std::string output;  // the copy to write
  VersionTexts texts;  // fileName: the output's name without its folder
  bool help = false;
  std::string error;  // why the options cannot be used; empty when they can
};

// Reads the arguments after the program's name, in UTF-8. Each text must be
// one the dialog could show (valid UTF-8, no control character, at most 255
// characters); the description defaults to the product's name.
StampOptions ParseStampOptions(const std::vector<std::string>& arguments);

std::string StampUsage();

}  // namespace brand_setup

#endif  // TOOLS_BRAND_SETUP_STAMP_OPTIONS_H_
