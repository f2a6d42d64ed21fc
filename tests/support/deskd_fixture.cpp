/*
 * Drives one norvale-deskd child process for a test, from launch to a judged exit. start() clears
 * away an earlier server, launches a new one, reads the chosen ports from its standard output and
 * then runs the same binary as a short-lived tool to list the accounts. The other helper commands
 * go through runTool() too, on the same data folder. stop() and stillServing() both take their
 * verdict from endOf(), whose text stays in end_ until stop() clears it. Const methods can also
 * leave a reason in error_.
 */
#include "deskd_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/prctl.h>

#include <csignal>

namespace norvale::test {

namespace {

// Seeding hashes a few passwords on purpose slowly; a loaded CI machine may need a while.
constexpr int kStartTimeoutMs = 60000;
// The server gives its calls two seconds to end; under the sanitizers its exit takes a while longer.
constexpr int kStopTimeoutMs = 20000;
// Of the error output, the end goes into error(): where a crash or a sanitizer report ends.
constexpr qsizetype kErrorTail = 4000;
constexpr int kToolTimeoutMs = 30000;

} // namespace

DeskdFixture::DeskdFixture() = default;

// A stop() that the test already called has dropped the server, so its failure is not raised a
// second time here.
DeskdFixture::~DeskdFixture() {
  if (!stop()) {
    // Too late for the test function to fail; the test program must not end green.
    qFatal("norvale-deskd did not stop cleanly: %s", qPrintable(error_));
  }
}

QString DeskdFixture::binary() {
  return QStringLiteral(NORVALE_DESKD_BINARY);
}

QString DeskdFixture::pkiDir() const {
  return QStringLiteral(NORVALE_PKI_DIR);
}

QString DeskdFixture::dataDir() const {
  return data_.path();
}

QString DeskdFixture::deskAddress() const {
  return host() + QLatin1Char(':') + QString::number(deskPort_);
}

QString DeskdFixture::identityAddress() const {
  return host() + QLatin1Char(':') + QString::number(identityPort_);
}

QByteArray DeskdFixture::caCertificate() const {
  QFile file(QDir(pkiDir()).filePath(QStringLiteral("ca.crt")));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool DeskdFixture::isRunning() const {
  return server_ && server_->state() == QProcess::Running;
}

bool DeskdFixture::start(const QStringList &extraArguments) {
  // error_ is cleared after this check, so a bad end of the earlier server stays readable as the
  // reason why this start was refused.
  if (!stop()) {
    return false;
  }
  error_.clear();
  if (!data_.isValid()) {
    error_ = QStringLiteral("no temporary folder");
    return false;
  }
  server_ = std::make_unique<QProcess>();
  server_->setProcessChannelMode(QProcess::SeparateChannels);
  // A test that crashes must not leave its server behind.
  server_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  server_->start(binary(), QStringList{QStringLiteral("serve"), QStringLiteral("--data"), dataDir(),
                                       QStringLiteral("--pki"), pkiDir(), QStringLiteral("--listen"), host(),
                                       QStringLiteral("--desk-port"), QStringLiteral("0"),
                                       QStringLiteral("--identity-port"), QStringLiteral("0")} +
                               extraArguments);
  // From "listening desk=h:4101 identity=h:4102" group 2 gives desk port 4101 and group 4 identity
  // port 4102; groups 1 and 3, the hosts, go unread.
  static const QRegularExpression listening(
      QStringLiteral("^listening desk=(\\S+):(\\d+) identity=(\\S+):(\\d+)$"));
  const QDeadlineTimer deadline(kStartTimeoutMs);
  while (!deadline.hasExpired()) {
    while (server_->canReadLine()) {
      const QString line = QString::fromUtf8(server_->readLine()).trimmed();
      const auto match = listening.match(line);
      if (match.hasMatch()) {
        deskPort_ = match.captured(2).toUShort();
        identityPort_ = match.captured(4).toUShort();
        QByteArray json;
        // A failure here leaves the server running, with error_ set by runTool(); stop() or the
        // destructor still ends it.
        if (!runTool(
                {QStringLiteral("accounts"), QStringLiteral("--data"), dataDir(), QStringLiteral("--json")},
                &json)) {
          return false;
        }
        accounts_.clear();
        for (const QJsonValue &item : QJsonDocument::fromJson(json).array()) {
          const QJsonObject o = item.toObject();
          DeskdAccount account;
          account.username = o.value(QStringLiteral("username")).toString();
          account.password = o.value(QStringLiteral("password")).toString();
          account.displayName = o.value(QStringLiteral("displayName")).toString();
          for (const QJsonValue &role : o.value(QStringLiteral("roles")).toArray()) {
            account.roles << role.toString();
          }
          account.canChange = o.value(QStringLiteral("canChange")).toBool();
          account.kind = o.value(QStringLiteral("kind")).toString();
          accounts_ << account;
        }
        return true;
      }
    }
    // Checked after the waiting lines were read. A binary that could not be started ends up here
    // too; it wrote no error output, so QProcess's own error text is used instead.
    if (server_->state() == QProcess::NotRunning) {
      const QString output = QString::fromUtf8(server_->readAllStandardError());
      error_ = QStringLiteral("norvale-deskd ended before it listened (%1): %2")
                   .arg(server_->exitStatus() == QProcess::CrashExit
                            ? QStringLiteral("crashed")
                            : QStringLiteral("status %1").arg(server_->exitCode()),
                        output.isEmpty() ? server_->errorString() : output.right(kErrorTail));
      server_.reset(); // reported here, not again by stop()
      return false;
    }
    // Waits at most one second at a time and returns early on new output; with 300 ms left it
    // waits 300 ms, so the deadline holds.
    server_->waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 1000)));
  }
  // stop() may write its own verdict to error_, so the timeout text is set after it.
  stop();
  error_ = QStringLiteral("norvale-deskd did not start listening in time");
  return false;
}

bool DeskdFixture::stop() {
  if (!server_) {
    return true;
  }
  bool endedInTime = true;
  if (server_->state() != QProcess::NotRunning) {
    server_->terminate();
    endedInTime = server_->waitForFinished(kStopTimeoutMs);
    if (!endedInTime) {
      // endedInTime stays false although the killed server now ends, so the report names the
      // missed deadline and not the crash that SIGKILL looks like.
      server_->kill();
      server_->waitForFinished(kStopTimeoutMs);
    }
  }
  // Has to come before server_ is dropped, since the verdict reads its exit status and error
  // output.
  const QString problem = endOf(endedInTime);
  if (!problem.isEmpty()) {
    error_ = problem;
  }
  server_.reset();
  end_.clear();
  deskPort_ = 0;
  identityPort_ = 0;
  return problem.isEmpty();
}

bool DeskdFixture::stillServing() const {
  if (!server_) {
    return true;
  }
  // Lets QProcess notice an ended child without an event loop.
  if (server_->state() == QProcess::NotRunning || server_->waitForFinished(0)) {
    // No deadline was set for this end, hence true. Status 0 gives no text from endOf() but still
    // counts as a failure here, because the server was not told to stop.
    const QString problem = endOf(true);
    error_ = problem.isEmpty() ? QStringLiteral("norvale-deskd ended by itself") : problem;
    return false;
  }
  return true;
}

// Reading the error output empties QProcess's buffer, so the text is kept in end_: when
// stillServing() has reported a crash, the later stop() still returns the full text. A clean end
// is not stored.
QString DeskdFixture::endOf(bool endedInTime) const {
  // Told once, with the error output, however often it is asked.
  if (!end_.isEmpty()) {
    return end_;
  }
  QString problem;
  if (!endedInTime) {
    problem = QStringLiteral("it did not end within %1 ms of SIGTERM").arg(kStopTimeoutMs);
  } else if (server_->exitStatus() != QProcess::NormalExit) {
    problem = QStringLiteral("it crashed");
  } else if (server_->exitCode() != 0) {
    problem = QStringLiteral("it ended with status %1").arg(server_->exitCode());
  }
  if (problem.isEmpty()) {
    return {};
  }
  end_ = QStringLiteral("norvale-deskd: ") + problem + QStringLiteral("; its error output ends with:\n") +
         QString::fromUtf8(server_->readAllStandardError().right(kErrorTail));
  return end_;
}

DeskdAccount DeskdFixture::account(const QString &kind) const {
  for (const DeskdAccount &account : accounts_) {
    if (account.kind == kind) {
      return account;
    }
  }
  return {};
}

QString DeskdFixture::totp(const QString &username) const {
  QByteArray code;
  if (!runTool({QStringLiteral("totp"), username, QStringLiteral("--data"), dataDir()}, &code)) {
    return {};
  }
  return QString::fromUtf8(code).trimmed();
}

QStringList DeskdFixture::tokens(const QString &username, int count) const {
  QByteArray output;
  if (!runTool({QStringLiteral("token"), username, QStringLiteral("--data"), dataDir(),
                QStringLiteral("--count"), QString::number(count)},
               &output)) {
    return {};
  }
  return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Takes the text out of QProcess, so a later failure report from endOf() shows only what arrived
// after this call.
QByteArray DeskdFixture::takeErrorOutput() {
  return server_ ? server_->readAllStandardError() : QByteArray();
}

qint64 DeskdFixture::processId() const {
  return isRunning() ? server_->processId() : 0;
}

bool DeskdFixture::hints(const QStringList &arguments) const {
  return runTool(QStringList{QStringLiteral("hints"), QStringLiteral("--data"), dataDir()} + arguments,
                 nullptr);
}

// Runs the binary to its end and counts a timeout, a crash and a non-zero status alike as failure.
// On failure output is not written, and error_ names the subcommand, which is the first argument.
bool DeskdFixture::runTool(const QStringList &arguments, QByteArray *output) const {
  QProcess tool;
  tool.start(binary(), arguments);
  if (!tool.waitForFinished(kToolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit ||
      tool.exitCode() != 0) {
    error_ = QStringLiteral("norvale-deskd %1 failed: %2")
                 .arg(arguments.value(0), QString::fromUtf8(tool.readAllStandardError()).trimmed());
    return false;
  }
  if (output) {
    *output = tool.readAllStandardOutput();
  }
  return true;
}

} // namespace norvale::test
