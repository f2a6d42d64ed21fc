#include "update/swap_journal.h"

#include "platform/plist_reader.h"
#include "platform/process_mark.h"
#include "platform/regular_file.h"
#include "update/file_tree.h"
#include "update/update_log.h"
#include "update/updater_texts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <stdexcept>

namespace norvale {

namespace {

struct Entries {
  QString app;
  QString incoming;
  QString outgoing;
  qint64 helperPid = 0;
  QString helperMark;
  QStringList steps;
  bool ended = false;
  bool failed = false;
  bool logUnavailable = false;
};

Entries parse(const QByteArray &text) {
  Entries entries;
  for (const QByteArray &rawLine : text.split('\n')) {
    const QString line = QString::fromUtf8(rawLine);
    if (line.startsWith(QStringLiteral("cur="))) {
      entries.app = line.mid(4);
    } else if (line.startsWith(QStringLiteral("incoming="))) {
      entries.incoming = line.mid(9);
    } else if (line.startsWith(QStringLiteral("outgoing="))) {
      entries.outgoing = line.mid(9);
    } else if (line.startsWith(QStringLiteral("helper="))) {
      const QStringList parts = line.mid(7).split(QLatin1Char(' '));
      entries.helperPid = parts.value(0).toLongLong();
      entries.helperMark = parts.value(1);
    } else if (line.startsWith(QStringLiteral("step "))) {
      entries.steps << line.mid(5);
    } else if (line.startsWith(QStringLiteral("end "))) {
      entries.ended = true;
    } else if (line.startsWith(QStringLiteral("failed "))) {
      entries.failed = true;
    } else if (line == QStringLiteral("log=unavailable")) {
      entries.logUnavailable = true;
    }
  }
  return entries;
}

bool isFolder(const QString &path) {
  const QFileInfo info(path);
  return info.isDir() && !info.isSymLink();
}

bool renameFolder(const QString &from, const QString &to) {
  return isFolder(from) && !somethingAt(to) &&
         std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// "Norvale 1.0.0 (10)" from the bundle's own Info.plist, read without following a link.
QString installedLabel(const QString &app, const QString &appName) {
  try {
    const QByteArray plist =
        readRegularFile(app + QStringLiteral("/Contents/Info.plist"), kMaxPlistBytes + 1, FinalLink::refuse);
    const std::optional<QString> version =
        readPlistValue(plist, QStringLiteral("CFBundleShortVersionString"));
    const std::optional<QString> build = readPlistValue(plist, QStringLiteral("CFBundleVersion"));
    if (version && build) {
      return updater_texts::appWithBuild(appName, *version, *build);
    }
  } catch (const std::exception &unreadable) {
    qCWarning(lcUpdate) << "cannot read the installed app's Info.plist:" << unreadable.what();
  }
  return appName;
}

void clearLeftover(const QString &path, QStringList &notes) {
  try {
    removeTree(path);
  } catch (const std::exception &failure) {
    notes << QString::fromUtf8(failure.what());
  }
}

void appendToLog(const QString &updateDirectory, const QString &line) {
  QFile log(SwapJournal::logPathIn(updateDirectory));
  if (log.open(QIODevice::Append | QIODevice::Text)) {
    log.write(
        QStringLiteral("== %1 %2\n").arg(QDateTime::currentDateTime().toString(Qt::TextDate), line).toUtf8());
  }
}

} // namespace

SwapPlan SwapPlan::forApp(const QString &app) {
  const QFileInfo info(app);
  const QString folder = info.path();
  const QString name = info.fileName();
  return SwapPlan{app, folder + QStringLiteral("/.") + name + QStringLiteral(".incoming"),
                  folder + QStringLiteral("/.") + name + QStringLiteral(".outgoing")};
}

std::optional<QString> SwapReport::message(const QString &appName) const {
  namespace msg = updater_texts;
  switch (outcome) {
  case Outcome::none:
  case Outcome::helperRunning:
    return std::nullopt;
  case Outcome::completed:
    return logUnavailable ? std::optional<QString>(msg::updatedWithoutLog(installed)) : std::nullopt;
  case Outcome::notCompleted:
    return msg::lastUpdateNotCompleted(installed);
  case Outcome::appMissing:
    return msg::lastUpdateLeftNoApp(appName, appPath);
  }
  return std::nullopt;
}

QString SwapJournal::pathIn(const QString &updateDirectory) {
  return updateDirectory + QStringLiteral("/swap.journal");
}

QString SwapJournal::logPathIn(const QString &updateDirectory) {
  return updateDirectory + QStringLiteral("/helper.log");
}

void SwapJournal::begin(const QString &updateDirectory, const SwapPlan &plan) {
  for (const QString &path : {plan.app, plan.incoming, plan.outgoing}) {
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
      throw std::runtime_error("the app's path holds a line break");
    }
  }
  QSaveFile file(pathIn(updateDirectory));
  const QByteArray head = (QStringLiteral("cur=") + plan.app + QStringLiteral("\nincoming=") + plan.incoming +
                           QStringLiteral("\noutgoing=") + plan.outgoing + QLatin1Char('\n'))
                              .toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() || !file.commit()) {
    throw std::runtime_error("cannot write " + pathIn(updateDirectory).toStdString());
  }
}

SwapReport SwapJournal::recover(const QString &updateDirectory, const QString &appName) {
  const QString journalPath = pathIn(updateDirectory);
  if (!somethingAt(journalPath)) {
    return {};
  }
  Entries entries;
  try {
    entries = parse(readRegularFile(journalPath, kMaxBytes, FinalLink::refuse));
  } catch (const std::exception &unreadable) {
    qCWarning(lcUpdate) << "cannot read the swap journal:" << unreadable.what();
  }
  const SwapPlan plan = SwapPlan::forApp(entries.app);
  // Only the places a swap of this app uses are ever touched, whatever the journal says.
  if (!QDir::isAbsolutePath(entries.app) || entries.incoming != plan.incoming ||
      entries.outgoing != plan.outgoing) {
    appendToLog(updateDirectory, QStringLiteral("recovery: the swap journal is damaged; removed unread"));
    QFile::remove(journalPath);
    return {};
  }
  if (!entries.ended && processStillRunning(entries.helperPid, entries.helperMark)) {
    return SwapReport{SwapReport::Outcome::helperRunning, plan.app, {}, entries.logUnavailable};
  }

  QStringList notes;
  bool forward = false;
  bool putBack = false;
  if (!somethingAt(plan.app)) {
    if (renameFolder(plan.outgoing, plan.app)) {
      putBack = true;
      notes << QStringLiteral("put the previous app back");
    } else if (entries.steps.contains(QStringLiteral("checked")) && renameFolder(plan.incoming, plan.app)) {
      forward = true;
      notes << QStringLiteral("moved the checked new app into place");
    }
  }
  SwapReport report{SwapReport::Outcome::notCompleted, plan.app, {}, entries.logUnavailable};
  if (!somethingAt(plan.app)) {
    report.outcome = SwapReport::Outcome::appMissing;
  } else {
    clearLeftover(plan.incoming, notes);
    clearLeftover(plan.outgoing, notes);
    // Once the old app was moved aside, only the new one can have taken its place, unless the
    // helper said it was putting the old one back.
    const bool newInPlace =
        entries.steps.contains(QStringLiteral("in-place")) ||
        (entries.steps.contains(QStringLiteral("moved-aside")) && !putBack && !entries.failed);
    if (newInPlace || forward) {
      report.outcome = SwapReport::Outcome::completed;
    }
    report.installed = installedLabel(plan.app, appName);
  }

  const QString found = report.outcome == SwapReport::Outcome::appMissing
                            ? QStringLiteral("no app is at ") + plan.app
                            : report.installed + QStringLiteral(" is at ") + plan.app;
  QString line = entries.steps.isEmpty()
                     ? QStringLiteral("recovery: the swap stopped before its first step")
                     : QStringLiteral("recovery: the swap stopped after step ") + entries.steps.last();
  if (!notes.isEmpty()) {
    line += QStringLiteral("; ") + notes.join(QStringLiteral("; "));
  }
  appendToLog(updateDirectory, line + QStringLiteral("; ") + found);
  // Once is enough: what could not be put back stays beside the app for a person to look at.
  QFile::remove(journalPath);
  return report;
}

} // namespace norvale
