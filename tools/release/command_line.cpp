/*
 * Splits a subcommand's arguments into named options and positionals, and hands them out with
 * checks. The constructor refuses unknown options and missing values but lets repeats through. A
 * repeat is refused only when value() looks that option up, so a caller can walk options() for
 * those that may recur.
 */
#include "command_line.h"

#include <charconv>

namespace norvale::release {

CommandLine::CommandLine(const std::vector<std::string> &args, const std::set<std::string> &valueOptions) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      positionals_.push_back(arg);
      continue;
    }
    const std::string name = arg.substr(2);
    if (!valueOptions.contains(name)) {
      throw UsageError("unknown option " + arg);
    }
    if (i + 1 >= args.size()) {
      throw UsageError(arg + " needs a value");
    }
    // The next argument is the value even when it starts with "--"; the increment keeps it from
    // being read again as an option.
    options_.emplace_back(name, args[++i]);
  }
}

std::optional<std::string> CommandLine::value(const std::string &name) const {
  std::optional<std::string> found;
  for (const auto &[key, value] : options_) {
    if (key == name) {
      if (found) {
        throw UsageError("--" + name + " given more than once");
      }
      found = value;
    }
  }
  return found;
}

std::string CommandLine::required(const std::string &name) const {
  auto found = value(name);
  if (!found) {
    throw UsageError("--" + name + " is required");
  }
  return *found;
}

std::string CommandLine::onePositional(const char *what) const {
  if (positionals_.size() != 1) {
    throw UsageError(std::string("expected one ") + what);
  }
  return positionals_.front();
}

qint64 parseInteger(const std::string &text, const std::string &option) {
  qint64 value = 0;
  const char *end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // from_chars takes "-5" but not "+5" or a leading space; on "12x" it stops at the x, short of
  // end, and a number too large for 64 bits sets error.
  if (text.empty() || error != std::errc() || ptr != end) {
    throw UsageError("--" + option + " needs a whole number, not \"" + text + "\"");
  }
  return value;
}

} // namespace norvale::release
