#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace norvale {

// A process id alone does not name a process: once it has ended the id is free for another, and
// an ended child that nobody has reaped still answers a null signal. The start time that the
// kernel keeps for a live process tells them apart.

// The start mark of process pid (its start time in clock ticks since boot, as text), or none
// when it has ended, is an unreaped zombie, or the system has no /proc to ask.
std::optional<QString> processStartMark(qint64 pid);

// Whether the process that had startMark is still running. An empty mark (no /proc where the
// mark was taken) falls back to a null signal.
bool processStillRunning(qint64 pid, const QString &startMark);

} // namespace norvale
