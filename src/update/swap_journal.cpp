#include "update/swap_journal.h"

#include "platform/plist_reader.h"
#include "platform/process_mark.h"
#include "platform/regular_file.h"
#include "update/file_tree.h"
#include "update/update_log.h"
#include "update/updater_texts.h"

#include "platform/durable_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <cstdio>
#include <stdexcept>

namespace norvale {

namespace {

struct Entries {
  QString app;
  QString incoming;
  QString outgoing;
  QString newBuild;
  qint64 helperPid = 0;
  QString helperMark;
  QStringList steps;
  bool ended = false;
  bool failed = false;
  bool logUnavailable = false;
  // Bytes that are no line the installer or a helper writes: a power cut can leave a tail of NULs
  // or half a line. What the steps say is then unknown, not "no steps".
  bool damaged = false;
};

Entries parse(const QByteArray &text) {
  Entries entries;
  QList<QByteArray> lines = text.split('\n');
  // The text ends with a line feed; anything after the last one is a line cut short.
  if (!lines.isEmpty() && lines.takeLast() != QByteArray()) {
    entries.damaged = true;
  }
  for (const QByteArray &rawLine : std::as_const(lines)) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString line = utf8.decode(rawLine);
    if (utf8.hasError() || rawLine.contains('\0')) {
      entries.damaged = true;
    } else if (line.startsWith(QStringLiteral("cur="))) {
      entries.app = line.mid(4);
    } else if (line.startsWith(QStringLiteral("incoming="))) {
      entries.incoming = line.mid(9);
    } else if (line.startsWith(QStringLiteral("outgoing="))) {
      entries.outgoing = line.mid(9);
    } else if (line.startsWith(QStringLiteral("build="))) {
      entries.newBuild = line.mid(6);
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
    } else {
      entries.damaged = true;
    }
  }
  return entries;
}

// Whether the helper the journal names may still be at work. Its start mark tells it from a
// later process with the same id; a line without a mark where this system has marks was cut short,
// and where it has none the id is trusted only while the journal is fresh.
bool helperMayBeRunning(const Entries &entries, const QString &journalPath) {
  if (entries.ended || entries.helperPid <= 0) {
    return false;
  }
  if (!entries.helperMark.isEmpty()) {
    return processStillRunning(entries.helperPid, entries.helperMark);
  }
  if (processStartMark(QCoreApplication::applicationPid()).has_value()) {
    return false;
  }
  const QDateTime changed = QFileInfo(journalPath).lastModified();
  const qint64 limitMs = std::chrono::milliseconds(SwapJournal::kUnmarkedHelperLimit).count();
  return changed.isValid() && changed.msecsTo(QDateTime::currentDateTime()) < limitMs &&
         processStillRunning(entries.helperPid, QString());
}

bool isFolder(const QString &path) {
  const QFileInfo info(path);
  return info.isDir() && !info.isSymLink();
}

bool renameFolder(const QString &from, const QString &to) {
  return isFolder(from) && !somethingAt(to) &&
         std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString bundleVersion(const QString &app) {
  try {
    const QByteArray plist =
        readRegularFile(app + QStringLiteral("/Contents/Info.plist"), kMaxPlistBytes + 1, FinalLink::refuse);
    return readPlistValue(plist, QStringLiteral("CFBundleVersion")).value_or(QString());
  } catch (const std::exception &) {
    return QString();
  }
}

void flushFolderOf(const QString &path) {
  const std::string error = flushFolder(QFile::encodeName(QFileInfo(path).path()).toStdString());
  if (!error.empty()) {
    qCWarning(lcUpdate) << "recovery:" << error.c_str();
  }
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

SwapJournal::BundleCheck SwapJournal::signatureCheck(BundleSignature::TrustedKeys trustedKeys) {
  return [trustedKeys = std::move(trustedKeys)](const QString &bundle) {
    try {
      BundleSignature::verify(bundle, trustedKeys);
      return true;
    } catch (const std::exception &refused) {
      qCWarning(lcUpdate) << "recovery:" << bundle << "is not whole:" << refused.what();
      return false;
    }
  };
}

void SwapJournal::begin(const QString &updateDirectory, const SwapPlan &plan, const QString &newBuild) {
  for (const QString &text : {plan.app, plan.incoming, plan.outgoing, newBuild}) {
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
      throw std::runtime_error("the app's path holds a line break");
    }
  }
  QSaveFile file(pathIn(updateDirectory));
  const QByteArray head = (QStringLiteral("cur=") + plan.app + QStringLiteral("\nincoming=") + plan.incoming +
                           QStringLiteral("\noutgoing=") + plan.outgoing + QStringLiteral("\nbuild=") +
                           newBuild + QLatin1Char('\n'))
                              .toUtf8();
  // QSaveFile flushes the file before it renames it into place; the folder's new entry is flushed
  // here, so that the helper never journals a step after a head that could still be lost.
  if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() || !file.commit()) {
    throw std::runtime_error("cannot write " + pathIn(updateDirectory).toStdString());
  }
  const std::string flushed = flushFolder(QFile::encodeName(updateDirectory).toStdString());
  if (!flushed.empty()) {
    throw std::runtime_error(flushed);
  }
}

bool SwapJournal::swapUnderWay(const QString &updateDirectory, const QString &appPath) {
  const QString journalPath = pathIn(updateDirectory);
  if (!somethingAt(journalPath)) {
    return false;
  }
  Entries entries;
  try {
    entries = parse(readRegularFile(journalPath, kMaxBytes, FinalLink::refuse));
  } catch (const std::exception &) {
    return false;
  }
  if (entries.app != appPath || entries.ended) {
    return false;
  }
  if (entries.helperPid <= 0) {
    const QDateTime written = QFileInfo(journalPath).lastModified();
    return written.isValid() && written.secsTo(QDateTime::currentDateTime()) < kHelperStartLimit.count();
  }
  return helperMayBeRunning(entries, journalPath);
}

SwapReport SwapJournal::recover(const QString &updateDirectory, const QString &appName,
                                const BundleCheck &isWhole) {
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
  if (helperMayBeRunning(entries, journalPath)) {
    return SwapReport{SwapReport::Outcome::helperRunning, plan.app, {}, entries.logUnavailable};
  }

  QStringList notes;
  if (entries.damaged) {
    notes << QStringLiteral("the journal's tail is damaged");
  }
  bool whole = isFolder(plan.app) && isWhole(plan.app);
  QString replacedWith;
  if (!whole) {
    // The build that was there before is preferred: a swap that cannot be proven is undone.
    for (const QString &candidate : {plan.outgoing, plan.incoming}) {
      if (!isFolder(candidate) || !isWhole(candidate)) {
        continue;
      }
      if (!somethingAt(plan.app)) {
        if (!renameFolder(candidate, plan.app)) {
          notes << QStringLiteral("cannot move ") + candidate + QStringLiteral(" into place");
          continue;
        }
        notes << QStringLiteral("moved the whole build at ") + candidate + QStringLiteral(" into place");
      } else {
        // The damaged one stays beside the app until the next update clears it.
        std::string error;
        if (!isFolder(plan.app) || exchangeFolders(QFile::encodeName(candidate).toStdString(),
                                                   QFile::encodeName(plan.app).toStdString(),
                                                   error) == ExchangeResult::notExchanged) {
          notes << QStringLiteral("cannot exchange the damaged app with ") + candidate;
          continue;
        }
        notes << QStringLiteral("exchanged the damaged app with the whole build at ") + candidate;
      }
      flushFolderOf(plan.app);
      whole = true;
      replacedWith = candidate;
      break;
    }
  }

  SwapReport report{SwapReport::Outcome::notCompleted, plan.app, {}, entries.logUnavailable};
  if (!whole) {
    report.outcome = SwapReport::Outcome::appMissing;
    notes << QStringLiteral("nothing was removed");
  } else {
    clearLeftover(plan.incoming, notes);
    clearLeftover(plan.outgoing, notes);
    flushFolderOf(plan.app);
    bool newInPlace = false;
    if (!entries.newBuild.isEmpty()) {
      newInPlace = bundleVersion(plan.app) == entries.newBuild;
    } else if (!entries.damaged) {
      // A journal of an earlier build's helper, which moved the old app aside and renamed the new
      // one into place: once the old app was moved aside, only the new one can have taken its place,
      // unless the helper said it was putting the old one back.
      newInPlace = replacedWith.isEmpty()
                       ? entries.steps.contains(QStringLiteral("in-place")) ||
                             (entries.steps.contains(QStringLiteral("moved-aside")) && !entries.failed)
                       : replacedWith == plan.incoming;
    }
    if (newInPlace) {
      report.outcome = SwapReport::Outcome::completed;
    }
    report.installed = installedLabel(plan.app, appName);
  }

  const QString found = report.outcome == SwapReport::Outcome::appMissing
                            ? QStringLiteral("no whole app is at ") + plan.app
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
  flushFolderOf(journalPath);
  return report;
}

} // namespace norvale
