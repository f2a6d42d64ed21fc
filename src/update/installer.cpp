/*
 * Takes a release from its address to a running swap helper: download fetches and verifies the
 * archive, unpack yields the one app bundle in it, check compares that bundle with the release,
 * and handOff starts the script that replaces the app. The steps are separate coroutines, and the
 * path returned by one is the input of the next. handOff does not repeat the comparisons of check,
 * so check has to pass first. They share the update directory, which holds the archive, the
 * staging folder, the script and the swap journal. Refusals meant for the user are
 * UpdateException; local file failures are std::runtime_error.
 */
#include "update/installer.h"

#include "platform/process_mark.h"
#include "update/bundle_signature.h"
#include "update/file_tree.h"
#include "update/helper_script.h"
#include "update/swap_journal.h"
#include "update/update_exception.h"
#include "update/update_log.h"
#include "update/updater_texts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

#include <stdexcept>
#include <utility>

namespace norvale {

namespace msg = updater_texts;

namespace {

// mkpath also succeeds when the folder already exists, so this can be called before each use.
void makeDirectory(const QString &path) {
  if (!QDir().mkpath(path)) {
    throw std::runtime_error("cannot create " + path.toStdString());
  }
}

// Streams the file through SHA-256: the archive is never held in memory as a whole.
QString sha256OfFile(const QString &path) {
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
    throw std::runtime_error("cannot read " + path.toStdString());
  }
  // toHex gives lower-case digits, and download compares them as text, so the expected digest must
  // be lower-case too.
  return QString::fromLatin1(hash.result().toHex());
}

// What a refused archive left would be in the way of every later update.
void discardStaging(const QString &staging) {
  // The failure is logged and not passed on, so that the caller can still throw its own reason for
  // refusing the archive.
  try {
    removeTree(staging);
  } catch (const std::exception &failure) {
    qCWarning(lcUpdate) << "cannot clear the refused update:" << failure.what();
  }
}

} // namespace

QString firstLine(const QByteArray &errorOutput) {
  // Trimming comes first, so a leading blank line does not produce an empty message: "\nbad
  // zip\nmore" gives "bad zip".
  const QString text = QString::fromUtf8(errorOutput).trimmed();
  const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
  return lineFeed < 0 ? text : text.left(lineFeed);
}

// The bundle check made here from the built-in keys is what handOff passes to
// SwapJournal::recover.
Installer::Installer(AppIdentity identity, QString updateDirectory, std::shared_ptr<HttpsFetcher> fetcher,
                     std::shared_ptr<InstallerTools> tools, qint64 processId)
    : identity_(std::move(identity)), updateDirectory_(std::move(updateDirectory)),
      fetcher_(std::move(fetcher)), tools_(std::move(tools)), processId_(processId),
      helperWaitRounds_(HelperScript::kWaitRounds),
      bundleCheck_(SwapJournal::signatureCheck(BundleSignature::builtInKeys())) {}

HttpLimits Installer::limitsFor(HttpLimits base, std::chrono::milliseconds per100KB, qint64 size) {
  // A total of zero means no limit and must stay zero; adding time to it would create a limit.
  if (base.total.count() > 0) {
    // Rounds up to whole blocks of 102400 bytes: 250000 bytes give 352399 / 102400 = 3 blocks, 1
    // byte gives 1, and a zero or negative size gives 0.
    base.total += per100KB * ((qMax<qint64>(size, 0) + 102399) / 102400);
  }
  return base;
}

QString Installer::stagingDir() const {
  return updateDirectory_ + QStringLiteral("/staging");
}

QString Installer::previousDir() const {
  return updateDirectory_ + QStringLiteral("/previous");
}

QCoro::Task<QString> Installer::download(Release release, Progress onProgress) {
  const QUrl url(release.zipUrl, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QStringLiteral("https")) {
    throw UpdateException(msg::notSecureAddress());
  }
  makeDirectory(updateDirectory_);
  const QString target = updateDirectory_ + QLatin1Char('/') + identity_.id + QLatin1Char('-') +
                         QString::number(release.build) + QStringLiteral(".zip");
  // The data stays under the .part name until size and digest match, so the final name never
  // stands for an unfinished download.
  const QString partial = target + QStringLiteral(".part");
  QFile::remove(partial);

  // The file and the counter are shared with the chunk callback, so they remain valid for as long
  // as the fetcher holds a copy of it.
  auto file = std::make_shared<QFile>(partial);
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw std::runtime_error("cannot write " + partial.toStdString() + ": " +
                             file->errorString().toStdString());
  }
  auto received = std::make_shared<qint64>(0);
  const qint64 size = release.zipSize;
  try {
    auto fetching = fetcher_->get(url, limitsFor(downloadLimits_, timePer100KB_, size),
                                  [file, received, size, onProgress](const QByteArray &chunk) {
                                    *received += chunk.size();
                                    // Tested before writing, so the file never grows past the
                                    // announced size: with 900 of 1000 bytes received, a chunk of
                                    // 200 is refused whole. The exception ends the GET and comes
                                    // out of the co_await below.
                                    if (*received > size) {
                                      throw UpdateException(msg::downloadTooLarge());
                                    }
                                    if (file->write(chunk) != chunk.size()) {
                                      throw std::runtime_error("cannot write the download: " +
                                                               file->errorString().toStdString());
                                    }
                                    onProgress(*received, size);
                                  });
    co_await std::move(fetching);
  } catch (const HttpFailure &failure) {
    file->close();
    // Where there is no sentence for this failure, the HttpFailure itself goes on to the caller.
    if (const std::optional<QString> message = msg::httpFailed(msg::HttpPeer::server, failure)) {
      throw UpdateException(*message);
    }
    throw;
  } catch (...) {
    file->close();
    throw;
  }
  // QFile buffers its writes, so a full disk may show up only here. The digest below reads the
  // file by its path and needs the data out of the buffer.
  if (!file->flush()) {
    file->close();
    throw std::runtime_error("cannot write the download: " + file->errorString().toStdString());
  }
  file->close();
  // The callback has already refused an excess, so a difference here means that the body ended
  // early.
  if (*received != size) {
    throw UpdateException(msg::downloadIncomplete(*received, size));
  }
  if (sha256OfFile(partial) != release.zipSha256) {
    QFile::remove(partial);
    throw UpdateException(msg::checksumMismatch());
  }
  // QFile::rename does not overwrite, so an archive left from an earlier download of the same
  // build has to go first.
  QFile::remove(target);
  if (!QFile::rename(partial, target)) {
    throw std::runtime_error("cannot rename the download to " + target.toStdString());
  }
  co_return target;
}

QCoro::Task<QString> Installer::unpack(QString archive) {
  const QString staging = stagingDir();
  // Leftovers of an earlier archive would be counted with the new entries below. If they cannot be
  // removed, removeTree throws and nothing is unpacked.
  removeTree(staging);
  makeDirectory(staging);
  auto unpacking = tools_->unpackZip(archive, staging);
  const ToolResult unpacked = co_await std::move(unpacking);
  if (!unpacked.succeeded()) {
    discardStaging(staging);
    throw UpdateException(msg::notUnpacked(firstLine(unpacked.errorOutput)));
  }
  QStringList apps;
  const QFileInfoList entries = QDir(staging).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo &entry : entries) {
    // A link is not accepted as the app, since it could lead out of the staging folder. Other
    // entries are ignored: one .app beside a text file passes, two .app folders do not.
    if (entry.isDir() && !entry.isSymLink() && entry.fileName().endsWith(QStringLiteral(".app"))) {
      apps << entry.filePath();
    }
  }
  if (apps.size() != 1) {
    discardStaging(staging);
    throw UpdateException(msg::notExactlyOneApp());
  }
  auto clearing = tools_->clearQuarantine(apps.first());
  co_await std::move(clearing);
  co_return apps.first();
}

QCoro::Task<QString> Installer::plist(QString plistPath, QString key) {
  auto reading = tools_->plistValue(plistPath, key);
  const ToolResult read = co_await std::move(reading);
  if (!read.succeeded()) {
    throw UpdateException(msg::plistKeyMissing(key));
  }
  // Trimmed because the callers compare the value exactly, and a line feed at the end of the
  // tool's output would make it differ.
  co_return QString::fromUtf8(read.output).trimmed();
}

QCoro::Task<> Installer::check(QString bundle, AppEntry entry, Release release) {
  const QString plistPath = bundle + QStringLiteral("/Contents/Info.plist");
  auto readingId = plist(plistPath, QStringLiteral("CFBundleIdentifier"));
  const QString bundleId = co_await std::move(readingId);
  // The identifier must match both this app and the release entry, so an entry for another app is
  // refused even if its bundle matches it.
  if (bundleId != identity_.bundleId || bundleId != entry.bundleId) {
    throw UpdateException(msg::otherApp(bundleId, identity_.bundleId));
  }
  auto readingBuild = plist(plistPath, QStringLiteral("CFBundleVersion"));
  const QString build = co_await std::move(readingBuild);
  // Compared as text, not as a number: for build 42, "42" passes and "042" does not.
  if (build != QString::number(release.build)) {
    throw UpdateException(msg::otherBuild(build, release.build));
  }
  auto verifying = tools_->verifySignature(bundle);
  const ToolResult verified = co_await std::move(verifying);
  if (!verified.succeeded()) {
    throw UpdateException(msg::signatureFailed(firstLine(verified.errorOutput)));
  }
}

QCoro::Task<> Installer::handOff(QString appPath, QString bundle) {
  makeDirectory(updateDirectory_);
  // A swap that an earlier helper left unfinished is settled before a new one starts.
  if (SwapJournal::recover(updateDirectory_, identity_.name, bundleCheck_).outcome ==
      SwapReport::Outcome::helperRunning) {
    // A live helper still works with the journal and the folders beside the app, so they must not
    // be rewritten under it.
    throw UpdateException(msg::swapStillRunning(identity_.name));
  }
  auto readingExecutable =
      plist(bundle + QStringLiteral("/Contents/Info.plist"), QStringLiteral("CFBundleExecutable"));
  const QString executable = co_await std::move(readingExecutable);
  // The script appends this name to INCOMING/Contents/MacOS/ to find the program. A slash or a dot
  // name such as ".." would point it at something other than a file directly in that folder.
  if (executable.isEmpty() || executable.contains(QLatin1Char('/')) || executable == QStringLiteral(".") ||
      executable == QStringLiteral("..")) {
    throw UpdateException(msg::plistKeyMissing(QStringLiteral("CFBundleExecutable")));
  }
  auto readingBuild =
      plist(bundle + QStringLiteral("/Contents/Info.plist"), QStringLiteral("CFBundleVersion"));
  const QString build = co_await std::move(readingBuild);

  const QString script = updateDirectory_ + QStringLiteral("/helper.sh");
  // QSaveFile puts the new script in place only on commit, so a failed write does not leave a
  // half-written helper.sh.
  QSaveFile file(script);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(HelperScript::text(tools_->swapCommands(), helperWaitRounds_).toUtf8()) < 0 ||
      !file.commit()) {
    throw std::runtime_error("cannot write " + script.toStdString());
  }
  auto making = tools_->makeOwnerExecutable(script);
  co_await std::move(making);
  const QString opener = tools_->prepareOpener(updateDirectory_);
  const QString swapTool = tools_->prepareSwapTool(updateDirectory_);

  const SwapPlan plan = SwapPlan::forApp(appPath);
  // The journal must exist before the helper starts, because the helper appends its own lines to
  // it.
  SwapJournal::begin(updateDirectory_, plan, build);
  QProcess helper;
  helper.setProgram(QStringLiteral("/bin/sh"));
  // The order must match $1 to $12 in the script. A missing start mark is passed as an empty
  // string so that the executable and the tool stay at 11 and 12; the script then falls back to
  // kill -0.
  helper.setArguments({script, QString::number(processId_), appPath, bundle, previousDir(), opener,
                       SwapJournal::logPathIn(updateDirectory_), SwapJournal::pathIn(updateDirectory_),
                       plan.incoming, plan.outgoing, processStartMark(processId_).value_or(QString()),
                       executable, swapTool});
  helper.setStandardInputFile(QProcess::nullDevice());
  helper.setStandardOutputFile(QProcess::nullDevice());
  helper.setStandardErrorFile(QProcess::nullDevice());
  // Success means just that the helper runs. It waits for this process to end, so the app has to
  // quit within the wait rounds or nothing is swapped.
  if (!helper.startDetached()) {
    // No helper will act on this journal, so it is removed; otherwise the next recover would find
    // a swap that never started.
    QFile::remove(SwapJournal::pathIn(updateDirectory_));
    throw std::runtime_error("cannot start the update helper: " + helper.errorString().toStdString());
  }
}

} // namespace norvale
