#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace norvale {

// What one tool run gave: its exit status (non-zero also when it could not be started, crashed
// or ran out of time), its output and its error output.
struct ToolResult {
  int exitStatus = 0;
  QByteArray output;
  QByteArray errorOutput;

  bool succeeded() const { return exitStatus == 0; }
};

// How the swap helper script does the platform's part of a swap. Each is a line of shell text
// that the script runs with its own quoted variables; none takes outside text.
struct SwapCommands {
  // Copies the bundle "$NEW" to "$INCOMING" (which does not exist yet), keeping the modes.
  QString copyBundle;
  // The reason the log gives when that copy fails.
  QString copyFailure;
  // Drops the quarantine mark of "$INCOMING"; empty where there is none.
  QString clearQuarantine;
};

// The OS tools of an installation, each with the contract of the macOS tool it stands for: an
// exit status, and a first line of error output that says what went wrong.
class InstallerTools {
public:
  // How long one tool may run before it counts as failed.
  static constexpr std::chrono::minutes kToolTimeLimit{5};

  // Checks an app bundle's code signature (exit status 0: valid). Linux has no system tool for it;
  // the update library supplies the check of its own bundle signature.
  using SignatureCheck = std::function<QCoro::Task<ToolResult>(QString bundle)>;

  virtual ~InstallerTools() = default;

  // Unpacks a zip archive into an existing, empty folder. Refuses archives whose entries would
  // land outside it (absolute paths, "..").
  virtual QCoro::Task<ToolResult> unpackZip(QString archive, QString destination) = 0;
  // Drops the quarantine mark from a downloaded bundle; the result is of no interest.
  virtual QCoro::Task<> clearQuarantine(QString bundle) = 0;
  // One key of an Info.plist as raw text on the output; exit status 1 when it is not there.
  virtual QCoro::Task<ToolResult> plistValue(QString plist, QString key) = 0;
  virtual QCoro::Task<ToolResult> verifySignature(QString bundle) = 0;
  // Makes a file executable by its owner only (mode 700); the result is of no interest.
  virtual QCoro::Task<> makeOwnerExecutable(QString file) = 0;

  // The program that opens an app bundle given as its one argument, made ready in the update
  // directory when the platform has none of its own.
  virtual QString prepareOpener(const QString &updateDirectory) = 0;
  virtual SwapCommands swapCommands() const = 0;

  // Copies the swap tool into the update directory (replacing an earlier copy) and gives the path
  // of the copy, which no swap moves. Fails with std::runtime_error when the tool is missing or
  // cannot be copied.
  QString prepareSwapTool(const QString &updateDirectory) const;
  // Where the swap tool is copied from: norvale-swap beside the running executable, unless a test
  // names another.
  void setSwapToolSource(QString path) { swapToolSource_ = std::move(path); }

  // The tools of the system this build runs on.
  static std::unique_ptr<InstallerTools> forThisSystem(SignatureCheck signatureCheck);

private:
  QString swapToolSource_;
};

// Runs a program by absolute path without a shell and waits for it, within kToolTimeLimit.
QCoro::Task<ToolResult> runTool(QString program, QStringList arguments);

} // namespace norvale
