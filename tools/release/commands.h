#pragma once

#include <string>
#include <vector>

// The subcommands of norvale-release. Each takes the arguments after its name and returns the
// exit status; a CommandLine UsageError means the arguments were wrong.
namespace norvale::release {

int keygenCommand(const std::vector<std::string> &args);
int signCommand(const std::vector<std::string> &args);
int verifyCommand(const std::vector<std::string> &args);
int payloadCommand(const std::vector<std::string> &args);
int bundleCommand(const std::vector<std::string> &args);
int codesignCommand(const std::vector<std::string> &args);
int serveCommand(const std::vector<std::string> &args);

} // namespace norvale::release
