#pragma once

#include "data_dir.h"
#include "token_store.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace norvale::deskd {

// How often open watches are checked for tokens that lapsed.
constexpr std::chrono::milliseconds kSweepInterval{5000};

struct ServeOptions {
  std::filesystem::path data;
  std::filesystem::path pki;
  std::string listen = "127.0.0.1";
  int deskPort = 9700;
  int identityPort = 9500;
  bool simulate = false;
  TokenPolicy tokens;
  std::chrono::milliseconds sweepInterval = kSweepInterval;
};

// Serves both services until SIGINT or SIGTERM; returns the process's exit status.
int serve(const ServeOptions &options);

} // namespace norvale::deskd
