#include "platform/linux_installer_tools.h"

#include "platform/plist_reader.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <utility>

namespace norvale {

namespace {

// Whether an archive entry as bsdtar lists it would land outside the destination.
bool escapesDestination(const QString &entry) {
  if (entry.startsWith(QLatin1Char('/')) || entry.startsWith(QLatin1Char('\\'))) {
    return true;
  }
  const QStringList parts = entry.split(QRegularExpression(QStringLiteral("[/\\\\]")));
  return parts.contains(QStringLiteral(".."));
}

ToolResult refused(const QString &why) {
  return ToolResult{1, {}, why.toUtf8()};
}

} // namespace

LinuxInstallerTools::LinuxInstallerTools(SignatureCheck signatureCheck, QString bsdtar)
    : signatureCheck_(std::move(signatureCheck)), bsdtar_(std::move(bsdtar)) {}

QCoro::Task<ToolResult> LinuxInstallerTools::unpackZip(QString archive, QString destination) {
  auto listing = runTool(bsdtar_, {QStringLiteral("-tf"), archive});
  const ToolResult listed = co_await std::move(listing);
  if (!listed.succeeded()) {
    co_return listed;
  }
  for (const QByteArray &line : listed.output.split('\n')) {
    const QString entry = QString::fromUtf8(line);
    if (escapesDestination(entry)) {
      co_return refused(QStringLiteral("archive entry outside the destination: ") + entry);
    }
  }
  // bsdtar refuses ".." and absolute paths on its own too, and never writes through a link that
  // an earlier entry made.
  auto extracting = runTool(bsdtar_, {QStringLiteral("-xf"), archive, QStringLiteral("-C"), destination});
  co_return co_await std::move(extracting);
}

QCoro::Task<> LinuxInstallerTools::clearQuarantine(QString) {
  co_return;
}

QCoro::Task<ToolResult> LinuxInstallerTools::plistValue(QString plist, QString key) {
  QFile file(plist);
  if (!file.open(QIODevice::ReadOnly)) {
    co_return refused(plist + QStringLiteral(": ") + file.errorString());
  }
  const QByteArray document = file.read(kMaxPlistBytes + 1);
  const std::optional<QString> value = readPlistValue(document, key);
  if (!value) {
    co_return refused(QStringLiteral("No value at that key path or invalid key path: ") + key);
  }
  co_return ToolResult{0, value->toUtf8(), {}};
}

QCoro::Task<ToolResult> LinuxInstallerTools::verifySignature(QString bundle) {
  auto checking = signatureCheck_(std::move(bundle));
  co_return co_await std::move(checking);
}

QCoro::Task<> LinuxInstallerTools::makeOwnerExecutable(QString file) {
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  co_return;
}

QString LinuxInstallerTools::openerScript() {
  return QStringLiteral("#!/bin/sh\n"
                        "# Starts an app bundle's executable detached from whoever opened it.\n"
                        "app=$1\n"
                        "name=$(basename \"$app\" .app)\n"
                        "nohup \"$app/Contents/MacOS/$name\" </dev/null >/dev/null 2>&1 &\n");
}

QString LinuxInstallerTools::prepareOpener(const QString &updateDirectory) {
  const QString path = updateDirectory + QStringLiteral("/open.sh");
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(openerScript().toUtf8());
    file.commit();
  }
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

SwapCommands LinuxInstallerTools::swapCommands() const {
  return SwapCommands{QStringLiteral("/bin/cp -R -- \"$NEW\" \"$CUR\""), QStringLiteral("cp failed"),
                      QString()};
}

} // namespace norvale
