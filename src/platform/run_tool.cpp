/*
 * Runs an external program to its end in a coroutine and reports each outcome as a ToolResult. A
 * failed start gives 127, an overrun 124 and a crash 128, each with an error text.
 */
#include "platform/installer_tools.h"

#include <QCoro/QCoroProcess>
#include <QProcess>
#include <QStringList>

namespace norvale {

QCoro::Task<ToolResult> runTool(QString program, QStringList arguments) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  // A tool that asks for input meets end of file at once instead of waiting for an answer.
  process.setStandardInputFile(QProcess::nullDevice());
  auto starting = qCoro(process).start();
  if (!co_await std::move(starting)) {
    co_return ToolResult{127, {}, (program + QStringLiteral(": ") + process.errorString()).toUtf8()};
  }
  auto finishing = qCoro(process).waitForFinished(std::chrono::milliseconds(InstallerTools::kToolTimeLimit));
  if (!co_await std::move(finishing)) {
    // kill only sends the signal, so the short wait lets the process end before the QProcess is
    // destroyed.
    process.kill();
    process.waitForFinished(1000);
    co_return ToolResult{124, {}, (program + QStringLiteral(" did not finish in time")).toUtf8()};
  }
  ToolResult result{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
  if (process.exitStatus() != QProcess::NormalExit) {
    result.exitStatus = 128;
    if (result.errorOutput.trimmed().isEmpty()) {
      result.errorOutput = (program + QStringLiteral(" crashed")).toUtf8();
    }
  }
  co_return result;
}

} // namespace norvale
