#pragma once

#include "data_dir.h"
#include "outage_plan.h"
#include "token_store.h"
#include "watch_hub.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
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
  // A simulated outage, which begins once the desk is first watched, so that whoever watches sees it
  // whole.
  std::optional<OutagePlan> outage;
  // Makes the simulated colleagues and the outage repeat their work exactly; none draws a fresh seed.
  std::optional<std::uint32_t> simulateSeed;
  WatchLimits watches;
  TokenPolicy tokens;
  std::chrono::milliseconds sweepInterval = kSweepInterval;
};

// Serves both services until SIGINT or SIGTERM; returns the process's exit status.
int serve(const ServeOptions &options);

} // namespace norvale::deskd
