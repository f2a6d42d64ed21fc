#pragma once

#include "platform/installer_tools.h"

namespace norvale {

// The installer's tools where there is no macOS: bsdtar for the archive (after a listing proves
// that no entry leaves the destination), an in-process Info.plist reader, the bundle signature
// check handed in by the update library, and a small opener script that starts the bundle's
// executable detached.
class LinuxInstallerTools : public InstallerTools {
public:
  explicit LinuxInstallerTools(SignatureCheck signatureCheck,
                               QString bsdtar = QStringLiteral("/usr/bin/bsdtar"));

  QCoro::Task<ToolResult> unpackZip(QString archive, QString destination) override;
  QCoro::Task<> clearQuarantine(QString bundle) override;
  QCoro::Task<ToolResult> plistValue(QString plist, QString key) override;
  QCoro::Task<ToolResult> verifySignature(QString bundle) override;
  QCoro::Task<> makeOwnerExecutable(QString file) override;
  QString prepareOpener(const QString &updateDirectory) override;
  SwapCommands swapCommands() const override;

  // The opener script's text: it starts BUNDLE/Contents/MacOS/NAME for a bundle NAME.app.
  static QString openerScript();

private:
  SignatureCheck signatureCheck_;
  QString bsdtar_;
};

} // namespace norvale
