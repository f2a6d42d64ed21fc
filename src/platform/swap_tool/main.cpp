// norvale-swap: the steps of an update swap that a shell cannot take durably. The swap helper
// script calls it between its own steps; it ships beside the app's executable, and the installer
// hands the helper a copy in the update folder, so that the copy the helper runs never changes
// while the bundles move.
//
//   norvale-swap append FILE LINE        append LINE to FILE and flush it
//   norvale-swap flush PATH              flush every file and folder of PATH, and its folder
//   norvale-swap flush-folder FOLDER...  flush each folder's entries
//   norvale-swap exchange FIRST SECOND   give two folders each other's place in one step
//
// Exit status 0: done; 1: failed (nothing exchanged); 2: wrong use; 3: exchanged, but not yet
// flushed; 4: the file system cannot exchange in one step (nothing changed). What failed goes to
// the error output, one line.

#include "platform/durable_files.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kExchangedNotFlushed = 3;
constexpr int kUnsupported = 4;

int fail(const std::string &error) {
  std::fprintf(stderr, "norvale-swap: %s\n", error.c_str());
  return kFailed;
}

int usage() {
  std::fputs(
      "usage: norvale-swap append FILE LINE | flush PATH | flush-folder FOLDER... | exchange FIRST SECOND\n",
      stderr);
  return kUsage;
}

} // namespace

int main(int argc, char *argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    return usage();
  }
  const std::string &command = args[0];
  if (command == "append" && args.size() == 3) {
    const std::string error = norvale::appendLineDurably(args[1], args[2]);
    return error.empty() ? 0 : fail(error);
  }
  if (command == "flush" && args.size() == 2) {
    const std::string error = norvale::flushTree(args[1]);
    return error.empty() ? 0 : fail(error);
  }
  if (command == "flush-folder" && args.size() >= 2) {
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (const std::string error = norvale::flushFolder(args[i]); !error.empty()) {
        return fail(error);
      }
    }
    return 0;
  }
  if (command == "exchange" && args.size() == 3) {
    std::string error;
    switch (norvale::exchangeFolders(args[1], args[2], error)) {
    case norvale::ExchangeResult::exchanged:
      return 0;
    case norvale::ExchangeResult::notExchanged:
      return fail(error);
    case norvale::ExchangeResult::exchangedNotFlushed:
      fail(error);
      return kExchangedNotFlushed;
    case norvale::ExchangeResult::unsupported:
      fail(error);
      return kUnsupported;
    }
  }
  return usage();
}
