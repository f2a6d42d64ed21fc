#pragma once

#include <QtGlobal>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace norvale::release {

// A command line that cannot be understood; the tool prints it with the usage and exits with 2.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The arguments after the subcommand: "--name value" options, kept in the order given (some
// options belong to the one before them), and the remaining positional arguments.
class CommandLine {
public:
  // valueOptions: every option the subcommand knows; each takes one value.
  CommandLine(const std::vector<std::string> &args, const std::set<std::string> &valueOptions);

  const std::vector<std::pair<std::string, std::string>> &options() const { return options_; }
  const std::vector<std::string> &positionals() const { return positionals_; }

  // The value of an option given at most once.
  std::optional<std::string> value(const std::string &name) const;
  std::string required(const std::string &name) const;
  // Exactly one positional argument, named for the message.
  std::string onePositional(const char *what) const;

private:
  std::vector<std::pair<std::string, std::string>> options_;
  std::vector<std::string> positionals_;
};

// A whole decimal 64-bit integer, else a UsageError naming the option.
qint64 parseInteger(const std::string &text, const std::string &option);

} // namespace norvale::release
