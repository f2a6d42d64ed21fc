#include "update/installer.h"

#include "update/helper_script.h"
#include "update/update_exception.h"
#include "update/update_messages.h"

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

namespace msg = update_messages;

namespace {

QString serverMessage(const HttpFailure &failure) {
  switch (failure.kind()) {
  case HttpFailure::Kind::timeout:
    return msg::serverTimedOut();
  case HttpFailure::Kind::network:
    return msg::serverUnreachable(failure.platformMessage());
  case HttpFailure::Kind::tls:
    return msg::serverNotTrusted(failure.platformMessage());
  case HttpFailure::Kind::status:
    return msg::serverAnswered(failure.status());
  case HttpFailure::Kind::other:
    break;
  }
  return failure.platformMessage();
}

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
  return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QString firstLine(const QByteArray &errorOutput) {
  const QString text = QString::fromUtf8(errorOutput).trimmed();
  const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
  return lineFeed < 0 ? text : text.left(lineFeed);
}

Installer::Installer(AppIdentity identity, QString updateDirectory, std::shared_ptr<HttpsFetcher> fetcher,
                     std::shared_ptr<InstallerTools> tools, qint64 processId)
    : identity_(std::move(identity)), updateDirectory_(std::move(updateDirectory)),
      fetcher_(std::move(fetcher)), tools_(std::move(tools)), processId_(processId),
      helperWaitRounds_(HelperScript::kWaitRounds) {}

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
  const QString partial = target + QStringLiteral(".part");
  QFile::remove(partial);

  auto file = std::make_shared<QFile>(partial);
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw std::runtime_error("cannot write " + partial.toStdString() + ": " +
                             file->errorString().toStdString());
  }
  auto received = std::make_shared<qint64>(0);
  const qint64 size = release.zipSize;
  try {
    auto fetching =
        fetcher_->get(url, downloadLimits_, [file, received, size, onProgress](const QByteArray &chunk) {
          *received += chunk.size();
          if (*received > size) {
            throw UpdateException(msg::downloadTooLarge());
          }
          if (file->write(chunk) != chunk.size()) {
            throw std::runtime_error("cannot write the download: " + file->errorString().toStdString());
          }
          onProgress(*received, size);
        });
    co_await std::move(fetching);
  } catch (const HttpFailure &failure) {
    file->close();
    if (failure.kind() == HttpFailure::Kind::other) {
      throw;
    }
    throw UpdateException(serverMessage(failure));
  } catch (...) {
    file->close();
    throw;
  }
  if (!file->flush()) {
    file->close();
    throw std::runtime_error("cannot write the download: " + file->errorString().toStdString());
  }
  file->close();
  if (*received != size) {
    throw UpdateException(msg::downloadIncomplete(*received, size));
  }
  if (sha256OfFile(partial) != release.zipSha256) {
    QFile::remove(partial);
    throw UpdateException(msg::checksumMismatch());
  }
  QFile::remove(target);
  if (!QFile::rename(partial, target)) {
    throw std::runtime_error("cannot rename the download to " + target.toStdString());
  }
  co_return target;
}

QCoro::Task<QString> Installer::unpack(QString archive) {
  const QString staging = stagingDir();
  if (QFileInfo::exists(staging) && !QDir(staging).removeRecursively()) {
    throw std::runtime_error("cannot clear " + staging.toStdString());
  }
  makeDirectory(staging);
  auto unpacking = tools_->unpackZip(archive, staging);
  const ToolResult unpacked = co_await std::move(unpacking);
  if (!unpacked.succeeded()) {
    throw UpdateException(msg::notUnpacked(firstLine(unpacked.errorOutput)));
  }
  QStringList apps;
  const QFileInfoList entries = QDir(staging).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo &entry : entries) {
    if (entry.isDir() && !entry.isSymLink() && entry.fileName().endsWith(QStringLiteral(".app"))) {
      apps << entry.filePath();
    }
  }
  if (apps.size() != 1) {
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
  co_return QString::fromUtf8(read.output).trimmed();
}

QCoro::Task<> Installer::check(QString bundle, AppEntry entry, Release release) {
  const QString plistPath = bundle + QStringLiteral("/Contents/Info.plist");
  auto readingId = plist(plistPath, QStringLiteral("CFBundleIdentifier"));
  const QString bundleId = co_await std::move(readingId);
  if (bundleId != identity_.bundleId || bundleId != entry.bundleId) {
    throw UpdateException(msg::otherApp(bundleId, identity_.bundleId));
  }
  auto readingBuild = plist(plistPath, QStringLiteral("CFBundleVersion"));
  const QString build = co_await std::move(readingBuild);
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
  const QString script = updateDirectory_ + QStringLiteral("/helper.sh");
  QSaveFile file(script);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(HelperScript::text(tools_->swapCommands(), helperWaitRounds_).toUtf8()) < 0 ||
      !file.commit()) {
    throw std::runtime_error("cannot write " + script.toStdString());
  }
  auto making = tools_->makeOwnerExecutable(script);
  co_await std::move(making);
  const QString opener = tools_->prepareOpener(updateDirectory_);

  QProcess helper;
  helper.setProgram(QStringLiteral("/bin/sh"));
  helper.setArguments({script, QString::number(processId_), appPath, bundle, previousDir(), opener,
                       updateDirectory_ + QStringLiteral("/helper.log")});
  helper.setStandardInputFile(QProcess::nullDevice());
  helper.setStandardOutputFile(QProcess::nullDevice());
  helper.setStandardErrorFile(QProcess::nullDevice());
  if (!helper.startDetached()) {
    throw std::runtime_error("cannot start the update helper: " + helper.errorString().toStdString());
  }
}

} // namespace norvale
