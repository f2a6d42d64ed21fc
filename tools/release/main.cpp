// norvale-release: release tooling for whoever publishes updates of the app.

#include "command_line.h"
#include "commands.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

using norvale::release::UsageError;

// A row of the table below: main matches name exactly, printUsage prints usage, and run gets the
// arguments after the name.
struct Command {
  std::string_view name;
  std::string_view usage;
  int (*run)(const std::vector<std::string> &args);
};

// One row per subcommand.
constexpr Command kCommands[] = {
    {"keygen", "keygen --out DIR", norvale::release::keygenCommand},
    {"sign", "sign --key PRIVATE_KEY_FILE --key-id KEY_ID PAYLOAD.json > manifest.json",
     norvale::release::signCommand},
    {"verify", "verify --public-key BASE64 [--seq-dir DIR] manifest.json", norvale::release::verifyCommand},
    {"payload",
     "payload --version VERSION --build N --zip FILE --url https://... [--notes TEXT]\n"
     "                        [--minimum N --reason TEXT] [--withdraw N --reason TEXT]... --seq N > "
     "payload.json",
     norvale::release::payloadCommand},
    {"bundle", "bundle --app BUILD/Norvale.app --out DIR", norvale::release::bundleCommand},
    {"codesign", "codesign --key PRIVATE_KEY_FILE [--key-id KEY_ID] APP_BUNDLE",
     norvale::release::codesignCommand},
    {"serve", "serve --root DIR --pki DIR [--port N]", norvale::release::serveCommand},
};

// Writes to the error output, so a redirected standard output such as manifest.json receives no
// usage text.
void printUsage() {
  std::fputs("usage:\n", stderr);
  for (const Command &command : kCommands) {
    // A string_view need not end in a null byte, so %.*s gets the length as an int before the
    // pointer.
    std::fprintf(stderr, "  norvale-release %.*s\n", static_cast<int>(command.usage.size()),
                 command.usage.data());
  }
  std::fputs("exit status: 0 done (verify: accepted), 1 refused or failed, 2 wrong command line\n", stderr);
}

} // namespace

// Looks up the first argument in kCommands and turns the outcome into the exit status: the
// command's own result, 2 for a UsageError, 1 for another std::exception. A missing or unknown
// name also gives 2.
int main(int argc, char *argv[]) {
  if (argc < 2) {
    printUsage();
    return 2;
  }
  const std::string_view name = argv[1];
  for (const Command &command : kCommands) {
    if (command.name != name) {
      continue;
    }
    try {
      // With argc 2 the range from argv + 2 is empty, and the command itself reports which options
      // it requires.
      return command.run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const UsageError &error) {
      // UsageError derives from std::runtime_error, so its handler must stand before the general
      // one, or wrong arguments would end with 1.
      std::fprintf(stderr, "norvale-release %s: %s\n", argv[1], error.what());
      printUsage();
      return 2;
    } catch (const std::exception &error) {
      std::fprintf(stderr, "norvale-release %s: %s\n", argv[1], error.what());
      return 1;
    }
  }
  std::fprintf(stderr, "norvale-release: unknown command %s\n", argv[1]);
  printUsage();
  return 2;
}
