#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace norvale::test {

// One demo account of the running norvale-deskd, as `norvale-deskd accounts --json` lists it.
struct DeskdAccount {
  QString username;
  QString password;
  QString displayName;
  QStringList roles;
  bool canChange = false;
  // "dispatcher", "viewer", "no-role", "must-change-password" or "needs-enrolment".
  QString kind;
};

// A real norvale-deskd for integration tests: `serve` over TLS on 127.0.0.1 with ephemeral ports and
// a fresh temporary data folder (seeded with the demo desk on start), stopped with SIGTERM when the
// fixture is destroyed. Connect with the CA of pkiDir() ("ca.crt") and the TLS names
// "desk.norvale.test" / "keyvane.norvale.test".
//
//   norvale::test::DeskdFixture deskd;
//   QVERIFY2(deskd.start(), qPrintable(deskd.error()));
//   const auto dana = deskd.account("dispatcher");
//   login(deskd.identityPort(), dana.username, dana.password, deskd.totp(dana.username));
class DeskdFixture {
public:
  DeskdFixture();
  // Stops the server; a stop that fails here, unchecked, ends the test program with the reason.
  ~DeskdFixture();
  DeskdFixture(const DeskdFixture &) = delete;
  DeskdFixture &operator=(const DeskdFixture &) = delete;

  // Starts the server and waits until both services listen (a fresh demo desk is seeded first, which
  // takes about a second). `extraArguments` go to `serve` as they are, e.g. {"--idle-timeout", "2"}.
  // False on failure, with the reason in error().
  bool start(const QStringList &extraArguments = {});
  // Stops the server (SIGTERM, then SIGKILL when it does not end in time); start() may be called
  // again, with the same data folder and new ports. True when the server ended by itself on SIGTERM
  // with status 0, or was not started. False when it crashed or failed at any time since start()
  // (a sanitizer finding ends it with a non-zero status), with its status and the end of its error
  // output in error(). Every test checks it: a server that broke under the test fails the test even
  // when the client saw nothing wrong.
  bool stop();
  // True while the server that start() began still runs (or none was started, or it was stopped);
  // false once it has ended by itself, with how it ended in error(). Tests check it after each test
  // function, so that a server that crashed under a test is named there and not only through the
  // client errors that follow.
  bool stillServing() const;
  bool isRunning() const;
  QString error() const { return error_; }

  QString host() const { return QStringLiteral("127.0.0.1"); }
  quint16 deskPort() const { return deskPort_; }
  quint16 identityPort() const { return identityPort_; }
  // "127.0.0.1:PORT" of each service.
  QString deskAddress() const;
  QString identityAddress() const;
  // The build's development PKI; "ca.crt" there signs both services' certificates.
  QString pkiDir() const;
  QByteArray caCertificate() const;
  QString dataDir() const;

  // Every demo account, and the first of one kind (an empty account when there is none).
  const QList<DeskdAccount> &accounts() const { return accounts_; }
  DeskdAccount account(const QString &kind) const;
  // A six-digit code of the account that the server has not accepted yet: the current one, else the
  // next. A code counts once, so a test gets two sign-ins per account at once (more need a new time
  // step); empty when the account has none or on failure.
  QString totp(const QString &username) const;
  // `count` desk tokens of the account without signing in (`norvale-deskd token`), for tests that need
  // many sessions; empty on failure.
  QStringList tokens(const QString &username, int count) const;
  // What the server wrote to its error output since the last call (it writes there only when
  // something went wrong on its side).
  QByteArray takeErrorOutput();
  // The server's process id, for reading what it costs; 0 when it is not running.
  qint64 processId() const;
  // Runs `norvale-deskd hints --data DIR` with these arguments (e.g. {"--minimum", "11"}); the
  // running server answers with the new hints from its next call on. No arguments clears them.
  bool hints(const QStringList &arguments) const;

  // Path of the norvale-deskd binary of this build.
  static QString binary();

private:
  // How the ended server ended, with the end of its error output; empty when it ended cleanly.
  QString endOf(bool endedInTime) const;
  bool runTool(const QStringList &arguments, QByteArray *output) const;

  QTemporaryDir data_;
  std::unique_ptr<QProcess> server_;
  quint16 deskPort_ = 0;
  quint16 identityPort_ = 0;
  QList<DeskdAccount> accounts_;
  mutable QString error_;
  mutable QString end_;
};

} // namespace norvale::test
