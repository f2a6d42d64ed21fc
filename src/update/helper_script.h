#pragma once

#include "platform/installer_tools.h"

#include <QString>

namespace norvale {

// The swap helper: a POSIX shell script that the installer starts detached just before the app
// quits. Arguments: PID CUR NEW PREV OPEN LOG JOURNAL INCOMING OUTGOING PIDMARK EXE.
//
// It waits for the app (PID, with the start mark PIDMARK where the system has one) to end, copies
// the checked bundle NEW to INCOMING beside CUR, checks the copy (Info.plist, the executable EXE
// and its bit, the same tree as NEW), then exchanges it with CUR by two renames (CUR to OUTGOING,
// INCOMING to CUR), keeps the replaced bundle in PREV and opens CUR with OPEN. Every step is
// appended to JOURNAL before it is taken, so that SwapJournal::recover can finish or roll back a
// swap that was cut short: at every instant a whole build is at CUR, or at OUTGOING ready to be
// put back. What it does goes to LOG; a LOG it cannot open costs the log, never the swap.
//
// Exit status 0: swapped; 1: not swapped (the old bundle is in place and reopened); 2: the app did
// not quit in time (nothing touched). Every path is used quoted, so blanks, quotes and "$" in it
// are safe.
struct HelperScript {
  // Rounds of 0.1 s the helper waits for the app to end.
  static constexpr int kWaitRounds = 600;

  // stepHook is a line of shell run after each step is journaled, with the step's name as $1;
  // tests use it to cut the swap short at a given step. Empty in the app.
  static QString text(const SwapCommands &commands, int waitRounds = kWaitRounds,
                      const QString &stepHook = QString());
};

} // namespace norvale
