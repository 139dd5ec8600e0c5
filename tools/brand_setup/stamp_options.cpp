/*
 * Turns the command line into a StampOptions, or into the first error met. One loop sorts the
 * arguments into file names, the icon and the texts of a table; only when it ends without an error
 * are missing options, the version's numbers and the count of files checked. The values taken from
 * other options, the description and the file name, are filled in last. A caller has to look at
 * help and error before it uses the rest.
 */
#include "tools/brand_setup/stamp_options.h"

#include "base/setup_ini.h"

namespace brand_setup {
namespace {

// Ties an option to the member of VersionTexts that receives its value, so a new text needs only a
// row in the table below and no branch in the loop.
struct TextOption {
  const char* name;
  std::string VersionTexts::*field;
  bool required;
};

const TextOption kTexts[] = {
    {"--product", &VersionTexts::product, true},       {"--company", &VersionTexts::company, true},
    {"--version", &VersionTexts::version, true},       {"--copyright", &VersionTexts::copyright, false},
    {"--description", &VersionTexts::description, false},
};

}  // namespace

StampOptions ParseStampOptions(const std::vector<std::string>& arguments) {
  StampOptions options;
  std::vector<std::string> files;
  // Runs parallel to kTexts: given[i] tells whether the option of row i was seen, which an empty
  // string in texts could not tell from one left out.
  bool given[sizeof(kTexts) / sizeof(kTexts[0])] = {};
  bool iconGiven = false;
  for (size_t i = 0; i < arguments.size() && options.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    // Help ends the parsing at once, so a line that asks for it needs no other option. An error in
    // an earlier argument stops the loop before help is reached.
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return options;
    }
    // Options and file names may come in any order. A name that starts with two dashes cannot be
    // given as a file.
    if (argument.rfind("--", 0) != 0) {
      files.push_back(argument);
      continue;
    }
    if (i + 1 >= arguments.size()) {
      options.error = argument + " needs a value";
      break;
    }
    // The next argument is the value whatever it looks like: in "--product --company", the
    // product's name becomes "--company".
    const std::string& value = arguments[++i];
    if (argument == "--icon") {
      if (iconGiven) options.error = "--icon given twice";
      iconGiven = true;
      options.icon = value;
      continue;
    }
    size_t known = 0;
    while (known < sizeof(kTexts) / sizeof(kTexts[0]) && argument != kTexts[known].name) ++known;
    // The search ran past the last row, so no name matched; kTexts[known] must not be read then.
    if (known == sizeof(kTexts) / sizeof(kTexts[0])) {
      options.error = "unknown option " + argument;
      break;
    }
    const char* reason = nullptr;
    if (given[known]) {
      options.error = argument + " given twice";
    } else if (value.empty()) {
      options.error = argument + " is empty";
    } else if (!setup_ini::IsAcceptableText(value, setup_ini::kMaxTextCharacters, &reason)) {
      options.error = argument + ": " + reason;
    }
    // This runs after an error as well, but the loop's condition then ends it and the error is
    // returned.
    given[known] = true;
    options.texts.*kTexts[known].field = value;
  }
  if (!options.error.empty()) return options;
  if (!iconGiven) {
    options.error = "--icon names no icon";
    return options;
  }
  for (size_t i = 0; i < sizeof(kTexts) / sizeof(kTexts[0]); ++i) {
    if (kTexts[i].required && !given[i]) {
      options.error = std::string(kTexts[i].name) + " is missing";
      return options;
    }
  }
  if (!ParseVersionNumbers(options.texts.version, options.texts.numbers)) {
    options.error = "--version is no version like 1.2.0 or 1.2.0.7 (parts of at most 65535)";
    return options;
  }
  if (files.size() != 2) {
    options.error = "name the release's setup.exe and the copy to write, no more";
    return options;
  }
  options.input = files[0];
  options.output = files[1];
  // The product was checked as a required text above, so its copy needs no check of its own.
  if (options.texts.description.empty()) options.texts.description = options.texts.product;
  // The colon covers a path with a drive and no folder: "C:game.exe" gives "game.exe", and
  // "out/game.exe" gives the same. A path that ends in a separator leaves an empty name, refused
  // below.
  const size_t slash = options.output.find_last_of("/\\:");
  options.texts.fileName = slash == std::string::npos ? options.output : options.output.substr(slash + 1);
  const char* reason = nullptr;
  if (options.texts.fileName.empty() ||
      !setup_ini::IsAcceptableText(options.texts.fileName, setup_ini::kMaxTextCharacters, &reason)) {
    options.error = "the copy needs a file name";
  }
  return options;
}

std::string StampUsage() {
  return "usage: brand-setup --icon GAME.ico --product TEXT --company TEXT --version X.Y.Z[.W]\n"
         "                   [--copyright TEXT] [--description TEXT] SETUP.EXE COPY.EXE\n"
         "Writes COPY.EXE, a copy of the release's SETUP.EXE with the game's icon and\n"
         "version information in place of ours: what Windows shows in the file's\n"
         "properties, the task bar and the firewall's prompts. The same inputs give the\n"
         "same bytes. COPY.EXE is a new file (or replaces one); SETUP.EXE is not changed.\n"
         "  --icon         an icon file with pictures of 16, 32, 48 and 256 pixels\n"
         "  --product      ProductName, e.g. Starfall\n"
         "  --company      CompanyName\n"
         "  --version      FileVersion and ProductVersion\n"
         "  --copyright    LegalCopyright (none when not given)\n"
         "  --description  FileDescription (default: the product's name)\n"
         "Each text: at most 255 characters, no control characters.\n"
         "A signature is made after this, on COPY.EXE: a signed SETUP.EXE is refused,\n"
         "for changing it would break its signature.\n"
         "Exit status: 0 when COPY.EXE was written, 1 when it could not be, 2 for\n"
         "wrong options or input.\n";
}

}  // namespace brand_setup
