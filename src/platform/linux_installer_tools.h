#pragma once

#include "platform/installer_tools.h"

namespace norvale {

// The installer's tools where there is no macOS: bsdtar for the archive (zip only, as bsdtar says it
// read it, after a listing proves that it holds only files and folders inside the destination,
// within bounds of size and count, and checked again on disk), an in-process Info.plist reader, the
// bundle signature check handed in by the update library, and a small opener script that starts
// the executable that the bundle's Info.plist names, detached.
class LinuxInstallerTools : public InstallerTools {
public:
  // An archive may unpack to kMinUnpackedBytes plus this many times its own size: compressed
  // code rarely shrinks to a third, so anything far beyond is a bomb.
  static constexpr qint64 kMaxUnpackRatio = 8;
  static constexpr qint64 kMinUnpackedBytes = 1024 * 1024;
  static constexpr qint64 kMaxEntries = 20000;

  static qint64 maxUnpackedBytes(qint64 archiveBytes);

  explicit LinuxInstallerTools(SignatureCheck signatureCheck,
                               QString bsdtar = QStringLiteral("/usr/bin/bsdtar"));

  QCoro::Task<ToolResult> unpackZip(QString archive, QString destination) override;
  QCoro::Task<> clearQuarantine(QString bundle) override;
  QCoro::Task<ToolResult> plistValue(QString plist, QString key) override;
  QCoro::Task<ToolResult> verifySignature(QString bundle) override;
  QCoro::Task<> makeOwnerExecutable(QString file) override;
  QString prepareOpener(const QString &updateDirectory) override;
  SwapCommands swapCommands() const override;

  // The opener script's text: it starts BUNDLE/Contents/MacOS/EXE, EXE being the bundle's
  // CFBundleExecutable.
  static QString openerScript();

private:
  SignatureCheck signatureCheck_;
  QString bsdtar_;
};

} // namespace norvale
