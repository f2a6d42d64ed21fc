/*
 * Tells a process from a later one that reuses its id by the start time the kernel reports in
 * /proc. A caller keeps the text from processStartMark and passes it to processStillRunning, which
 * reads the mark afresh and compares the two.
 */
#include "platform/process_mark.h"

#include <QFile>
#include <QList>

#include <csignal>
#include <sys/types.h>

namespace norvale {

namespace {

// /proc/PID/stat: "pid (command) state ppid …"; the command may hold blanks and parentheses,
// so the fields are counted from the last ") ".
constexpr int kStateField = 0;
// The start time is field 22 counted from 1; the list starts at field 3, so its index is 22 - 3 =
// 19.
constexpr int kStartTimeField = 19;

} // namespace

std::optional<QString> processStartMark(qint64 pid) {
  if (pid <= 0) {
    return std::nullopt;
  }
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  const QByteArray text = stat.read(4096);
  const qsizetype close = text.lastIndexOf(") ");
  if (close < 0) {
    return std::nullopt;
  }
  const QList<QByteArray> fields = text.mid(close + 2).trimmed().split(' ');
  if (fields.size() <= kStartTimeField) {
    return std::nullopt;
  }
  const QByteArray state = fields[kStateField];
  if (state == "Z" || state == "X" || state == "x") {
    return std::nullopt;
  }
  return QString::fromLatin1(fields[kStartTimeField]);
}

bool processStillRunning(qint64 pid, const QString &startMark) {
  if (pid <= 0) {
    return false;
  }
  if (startMark.isEmpty()) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
  }
  // A missing mark equals no text, so an ended process or a zombie gives false.
  return processStartMark(pid) == startMark;
}

} // namespace norvale
