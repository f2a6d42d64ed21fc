#pragma once

#include "platform/installer_tools.h"

namespace norvale {

// The installer's tools on macOS: the system's own, each by absolute path.
class MacInstallerTools : public InstallerTools {
public:
  QCoro::Task<ToolResult> unpackZip(QString archive, QString destination) override;
  QCoro::Task<> clearQuarantine(QString bundle) override;
  QCoro::Task<ToolResult> plistValue(QString plist, QString key) override;
  QCoro::Task<ToolResult> verifySignature(QString bundle) override;
  QCoro::Task<> makeOwnerExecutable(QString file) override;
  QString prepareOpener(const QString &updateDirectory) override;
  SwapCommands swapCommands() const override;
};

} // namespace norvale
