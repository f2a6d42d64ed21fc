/*
 * Runs the program's subcommands: the first argument picks a handler, which parses the rest
 * against its own list of options, checks the values and then calls the server, the demo seed or
 * the stores. Handlers report trouble by throwing, and runCommandLine() alone turns exceptions
 * into messages and exit statuses. Apart from serve, the commands work on the data folder
 * directly, without asking a running service.
 */
#include "command_line.h"

#include "account_store.h"
#include "demo_seed.h"
#include "outage_plan.h"
#include "server.h"
#include "token_store.h"
#include "totp.h"
#include "update_hints.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace norvale::deskd {

namespace {

// Kept by hand beside the option lists that the handlers give to parse(); a new option has to be
// added in both places.
constexpr const char *kUsage = R"(usage:
  norvale-deskd serve --data DIR --pki DIR [--listen 127.0.0.1] [--desk-port 9700] [--identity-port 9500]
                      [--simulate] [--simulate-outage RATE[:SECONDS]] [--seed N]
                      [--idle-timeout SECONDS] [--max-watches N]
  norvale-deskd seed --data DIR [--tickets 1250]
  norvale-deskd accounts --data DIR [--json]
  norvale-deskd totp USER --data DIR
  norvale-deskd token USER --data DIR [--count N]
  norvale-deskd hints --data DIR [--latest 1.1.0+12] [--minimum 11] [--refuse-below N --refusal TEXT]
)";

// Marks mistakes in the command line itself, which are answered with the usage text and status 2
// instead of 1.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// `--name value` options and `--flag` switches after the command, plus plain arguments.
struct Arguments {
  std::map<std::string, std::string> options;
  std::set<std::string> flags;
  std::vector<std::string> plain;

  // An option given with an empty value counts as missing here, while optional() returns the empty
  // string as a value.
  std::string required(const std::string &name) const {
    const auto found = options.find(name);
    if (found == options.end() || found->second.empty()) {
      throw UsageError("--" + name + " is required");
    }
    return found->second;
  }
  std::optional<std::string> optional(const std::string &name) const {
    const auto found = options.find(name);
    return found == options.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
};

// Starts at index 2, behind the program name and the command. An option in neither set is an
// error. For a valued option the next argument is taken as it stands, even if it begins with
// dashes, and a repeated option keeps its last value.
Arguments parse(int argc, char **argv, const std::set<std::string> &valued,
                const std::set<std::string> &switches) {
  Arguments args;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      args.plain.push_back(arg);
      continue;
    }
    const std::string name = arg.substr(2);
    if (switches.count(name)) {
      args.flags.insert(name);
    } else if (valued.count(name)) {
      if (i + 1 >= argc) {
        throw UsageError(arg + " needs a value");
      }
      args.options[name] = argv[++i];
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  return args;
}

long long integer(const std::string &text, const std::string &name, long long low, long long high) {
  long long value = 0;
  // The parse must end exactly at the end of the text, so "12x" is refused although 12 was read.
  // Leading blanks and a plus sign are refused as well, and a number too large for long long
  // arrives here as an error instead of wrapping.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    throw UsageError("--" + name + " takes a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high));
  }
  return value;
}

int serveCommand(int argc, char **argv) {
  const Arguments args = parse(argc, argv,
                               {"data", "pki", "listen", "desk-port", "identity-port", "idle-timeout", "seed",
                                "max-watches", "simulate-outage"},
                               {"simulate"});
  ServeOptions options;
  options.data = args.required("data");
  options.pki = args.required("pki");
  // Options left out keep the defaults that ServeOptions starts with.
  options.listen = args.optional("listen").value_or(options.listen);
  if (const auto port = args.optional("desk-port")) {
    options.deskPort = static_cast<int>(integer(*port, "desk-port", 0, 65535));
  }
  if (const auto port = args.optional("identity-port")) {
    options.identityPort = static_cast<int>(integer(*port, "identity-port", 0, 65535));
  }
  if (const auto idle = args.optional("idle-timeout")) {
    // A time-out of 20 s brings the sweep down to 2000 ms unless it was already shorter. The
    // conversion to milliseconds comes before the division because a tenth of 1 s in whole seconds
    // would be 0.
    options.tokens.idleTimeout = std::chrono::seconds(integer(*idle, "idle-timeout", 1, 7 * 24 * 3600));
    // Lapsed watches are then noticed within a tenth of the time-out.
    options.sweepInterval =
        std::min(options.sweepInterval,
                 std::chrono::duration_cast<std::chrono::milliseconds>(options.tokens.idleTimeout) / 10);
  }
  if (const auto watches = args.optional("max-watches")) {
    options.watches.total = static_cast<std::size_t>(integer(*watches, "max-watches", 1, 100000));
  }
  options.simulate = args.flags.count("simulate") > 0;
  if (const auto outage = args.optional("simulate-outage")) {
    try {
      options.outage = parseOutagePlan(*outage);
    } catch (const std::invalid_argument &error) {
      // Rethrown as a usage error, since a plain invalid_argument would end with status 1 and no
      // usage text.
      throw UsageError("--simulate-outage RATE[:SECONDS]: " + std::string(error.what()));
    }
  }
  if (const auto seed = args.optional("seed")) {
    // Needs both simulation options read first; a seed without either of them is reported instead
    // of being silently ignored.
    if (!options.simulate && !options.outage) {
      throw UsageError("--seed needs --simulate or --simulate-outage");
    }
    // The upper bound is the largest 32-bit value, so the cast loses nothing.
    options.simulateSeed = static_cast<std::uint32_t>(integer(*seed, "seed", 0, 0xffffffffLL));
  }
  return serve(options);
}

int seedCommand(int argc, char **argv) {
  const Arguments args = parse(argc, argv, {"data", "tickets"}, {});
  int tickets = kDemoTicketCount;
  if (const auto count = args.optional("tickets")) {
    tickets = static_cast<int>(integer(*count, "tickets", 0, kMaxDemoTicketCount));
  }
  const auto accounts = seedDemo(DataDir(args.required("data")), Clock::now(), tickets);
  std::cout << demoAccountsText(accounts);
  return 0;
}

int accountsCommand(int argc, char **argv) {
  const Arguments args = parse(argc, argv, {"data"}, {"json"});
  const auto accounts = readDemoAccounts(DataDir(args.required("data")));
  if (args.flags.count("json")) {
    std::cout << demoAccountsJson(accounts) << std::endl;
  } else {
    std::cout << demoAccountsText(accounts);
  }
  return 0;
}

int totpCommand(int argc, char **argv) {
  const Arguments args = parse(argc, argv, {"data"}, {});
  if (args.plain.size() != 1) {
    throw UsageError("totp takes one user name");
  }
  const DataDir dir(args.required("data"));
  // Checked before the AccountStore is built, because its constructor already runs the migrations;
  // a mistyped folder ends here with a clear message.
  if (!std::filesystem::exists(dir.database())) {
    throw std::runtime_error("the data folder holds no desk");
  }
  AccountStore accounts(dir.database());
  const auto account = accounts.findByUsername(args.plain.front());
  if (!account) {
    throw std::runtime_error("no such account");
  }
  if (account->totpSecret.empty()) {
    throw std::runtime_error(account->username + " has no second factor enrolled and needs no code");
  }
  // A code is accepted once, so the one printed is that of the first step not used yet: the current
  // one, else the next, which the service accepts as a clock running a little ahead.
  const std::int64_t current = totpStepAt(Clock::now());
  // At step 100 with 99 used last, this gives 100; with 100 used last, it gives 101. The check
  // below refuses a step further ahead than kTotpDriftSteps allows.
  const std::int64_t step = std::max(current, account->totpLastStep + 1);
  if (step > current + kTotpDriftSteps) {
    throw std::runtime_error("the codes of " + account->username +
                             " for now are used; the next one comes within 30 seconds");
  }
  // Printing does not claim the step, so a second run prints the same code until a sign-in uses it
  // or time moves on.
  std::cout << totpCodeOfStep(account->totpSecret, step) << std::endl;
  return 0;
}

// Tokens without a sign-in, for scripted checks of a desk whose data folder one holds anyway (it
// holds the demo passwords and every second factor too).
int tokenCommand(int argc, char **argv) {
  const Arguments args = parse(argc, argv, {"data", "count"}, {});
  if (args.plain.size() != 1) {
    throw UsageError("token takes one user name");
  }
  // The default goes through the same parser as a given count, so there is one path and one range
  // check.
  const long long count = integer(args.optional("count").value_or("1"), "count", 1, 100);
  const DataDir dir(args.required("data"));
  if (!std::filesystem::exists(dir.database())) {
    throw std::runtime_error("the data folder holds no desk");
  }
  AccountStore accounts(dir.database());
  const auto account = accounts.findByUsername(args.plain.front());
  if (!account) {
    throw std::runtime_error("no such account");
  }
  // Uses the default policy: an idle time-out given to a running serve command is not known to
  // this process.
  TokenStore tokens(dir.database(), TokenPolicy());
  // An account that still has to change its password or enrol a second factor gets its tokens too,
  // but issued without desk access.
  const bool deskAccess = !account->mustChangePassword && !account->needsEnrolment();
  for (long long i = 0; i < count; ++i) {
    std::cout << tokens.issue(account->id, deskAccess, Clock::now()).token << "\n";
  }
  std::cout.flush();
  return 0;
}

int hintsCommand(int argc, char **argv) {
  const Arguments args = parse(argc, argv, {"data", "latest", "minimum", "refuse-below", "refusal"}, {});
  const DataDir dir(args.required("data"));
  if (!std::filesystem::exists(dir.database())) {
    throw std::runtime_error("the data folder holds no desk");
  }
  // Starts from defaults and does not read the hints stored earlier, so an option left out is
  // passed to store() as its default, not as its previous value.
  HintValues values;
  values.latest = args.optional("latest").value_or("");
  if (const auto minimum = args.optional("minimum")) {
    values.minimum = integer(*minimum, "minimum", 0, 1LL << 40);
  }
  if (const auto below = args.optional("refuse-below")) {
    values.refuseBelow = integer(*below, "refuse-below", 0, 1LL << 40);
  }
  values.refusal = args.optional("refusal").value_or("");
  // The values are judged together before the database is opened, so a refused combination changes
  // nothing. An empty text means there is no problem.
  if (const std::string problem = hintProblem(values); !problem.empty()) {
    throw UsageError(problem);
  }
  UpdateHints(dir.database()).store(values);
  return 0;
}

} // namespace

int runCommandLine(int argc, char **argv) {
  // With no argument the command stays empty, matches no handler and ends in the usage error at
  // the bottom.
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "serve") {
      return serveCommand(argc, argv);
    }
    if (command == "seed") {
      return seedCommand(argc, argv);
    }
    if (command == "accounts") {
      return accountsCommand(argc, argv);
    }
    if (command == "totp") {
      return totpCommand(argc, argv);
    }
    if (command == "token") {
      return tokenCommand(argc, argv);
    }
    if (command == "hints") {
      return hintsCommand(argc, argv);
    }
    if (command == "--help" || command == "-h" || command == "help") {
      // Help that was asked for goes to standard output with status 0; after a mistake the same
      // text goes to standard error.
      std::cout << kUsage;
      return 0;
    }
    throw UsageError(command.empty() ? "a command is required" : "unknown command " + command);
  } catch (const UsageError &error) {
    // This handler has to stand before the one for std::exception, which would otherwise catch
    // usage errors too.
    std::cerr << "norvale-deskd: " << error.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception &error) {
    std::cerr << "norvale-deskd: " << error.what() << std::endl;
    return 1;
  }
}

} // namespace norvale::deskd
