/*
 * Carries out the installer's steps by running macOS command-line tools through runTool, with the
 * arguments as a list that no shell parses. Where a result is wanted, the tool's exit status and
 * output go back to the caller unchanged. The swap commands differ: they are text for the helper
 * script's shell to run later.
 */
#include "platform/mac_installer_tools.h"

#include <QStringList>

#include <utility>

namespace norvale {

QCoro::Task<ToolResult> MacInstallerTools::unpackZip(QString archive, QString destination) {
  auto running = runTool(QStringLiteral("/usr/bin/ditto"),
                         {QStringLiteral("-x"), QStringLiteral("-k"), archive, destination});
  co_return co_await std::move(running);
}

QCoro::Task<> MacInstallerTools::clearQuarantine(QString bundle) {
  auto running = runTool(QStringLiteral("/usr/bin/xattr"),
                         {QStringLiteral("-dr"), QStringLiteral("com.apple.quarantine"), bundle});
  co_await std::move(running);
}

QCoro::Task<ToolResult> MacInstallerTools::plistValue(QString plist, QString key) {
  // "raw" gives the bare value, not a plist around it, and "-o -" sends it to the output; without
  // that, plutil would write over the plist itself.
  auto running =
      runTool(QStringLiteral("/usr/bin/plutil"), {QStringLiteral("-extract"), key, QStringLiteral("raw"),
                                                  QStringLiteral("-o"), QStringLiteral("-"), plist});
  co_return co_await std::move(running);
}

QCoro::Task<ToolResult> MacInstallerTools::verifySignature(QString bundle) {
  auto running =
      runTool(QStringLiteral("/usr/bin/codesign"),
              {QStringLiteral("--verify"), QStringLiteral("--deep"), QStringLiteral("--strict"), bundle});
  co_return co_await std::move(running);
}

QCoro::Task<> MacInstallerTools::makeOwnerExecutable(QString file) {
  auto running = runTool(QStringLiteral("/bin/chmod"), {QStringLiteral("700"), file});
  co_await std::move(running);
}

// The system has its own opener, so nothing is written to the update directory.
QString MacInstallerTools::prepareOpener(const QString &) {
  return QStringLiteral("/usr/bin/open");
}

// The inner quotes stay in the text, so the shell keeps a path with blanks as one argument.
SwapCommands MacInstallerTools::swapCommands() const {
  return SwapCommands{
      QStringLiteral("/usr/bin/ditto \"$NEW\" \"$INCOMING\""), QStringLiteral("ditto failed"),
      QStringLiteral("/usr/bin/xattr -dr com.apple.quarantine \"$INCOMING\" >/dev/null 2>&1")};
}

} // namespace norvale
