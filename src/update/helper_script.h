#pragma once

#include "platform/installer_tools.h"

#include <QString>

namespace norvale {

// The swap helper: a POSIX shell script that the installer starts detached just before the app
// quits. Arguments: PID CUR NEW PREV OPEN LOG. It waits for PID to end, moves the bundle CUR
// aside into PREV, copies NEW into its place and opens it with OPEN, appending what it does to
// LOG. Exit status 0: swapped; 1: not swapped (the old bundle is back in place and reopened);
// 2: the app did not quit in time (nothing touched). Every path is used quoted, so blanks,
// quotes and "$" in it are safe.
struct HelperScript {
  // Rounds of 0.1 s the helper waits for the app to end.
  static constexpr int kWaitRounds = 600;

  static QString text(const SwapCommands &commands, int waitRounds = kWaitRounds);
};

} // namespace norvale
