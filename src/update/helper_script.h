#pragma once

#include "platform/installer_tools.h"

#include <QString>

namespace norvale {

// The swap helper: a POSIX shell script that the installer starts detached just before the app
// quits. Arguments: PID CUR NEW PREV OPEN LOG JOURNAL INCOMING OUTGOING PIDMARK EXE TOOL.
//
// It waits for the app (PID, with the start mark PIDMARK where the system has one) to end, copies
// the checked bundle NEW to INCOMING beside CUR, checks the copy (Info.plist, the executable EXE
// and its bit, the same tree as NEW) and flushes all of it to disk, then exchanges it with CUR in
// one step, keeps the replaced bundle in PREV and opens CUR with OPEN. TOOL (norvale-swap) takes
// the steps a shell cannot take durably: every journal line is flushed before the step it
// announces, the exchange leaves no instant without a whole build at CUR, and the journal goes
// only after the folders of the swap are flushed. SwapJournal::recover settles a swap that was cut
// short, by a kill or a power cut. OUTGOING is only cleared: helpers of earlier builds moved the
// app aside there. What it does goes to LOG; a LOG it cannot open costs the log, never the swap.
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
