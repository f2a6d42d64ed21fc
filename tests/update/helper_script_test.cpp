// The swap helper runs after the app has quit, with nobody watching: the only proof of what it did
// is the tree it leaves, its log and its journal, which the next start reads. It runs here for
// real, in a temporary tree whose paths hold blanks, quotes and "$", so a path that is not quoted
// splits or expands and the test sees it. Whatever happens to the helper, once the next start has
// recovered, one whole build is at the app's path and the log says which.

#include "platform/linux_installer_tools.h"
#include "platform/process_mark.h"
#include "test_files.h"
#include "update/helper_script.h"
#include "update/swap_journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace norvale;
using namespace norvale::test;

namespace {

QByteArray plist(int build) {
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                        "\t<key>CFBundleExecutable</key>\n\t<string>Norvale</string>\n"
                        "\t<key>CFBundleShortVersionString</key>\n\t<string>1.0.0</string>\n"
                        "\t<key>CFBundleVersion</key>\n\t<string>%1</string>\n</dict>\n</plist>\n")
      .arg(build)
      .toUtf8();
}

void makeBundle(const QString &bundle, int build) {
  writeFile(bundle + QStringLiteral("/Contents/Info.plist"), plist(build));
  writeFile(bundle + QStringLiteral("/Contents/MacOS/Norvale"), "build " + QByteArray::number(build), true);
  writeFile(bundle + QStringLiteral("/Contents/Resources/strings"),
            "strings of " + QByteArray::number(build));
}

// The build of the bundle at path, 0 when no whole bundle is there.
int buildAt(const QString &bundle) {
  const QByteArray executable = readFile(bundle + QStringLiteral("/Contents/MacOS/Norvale"));
  const QByteArray info = readFile(bundle + QStringLiteral("/Contents/Info.plist"));
  const QByteArray strings = readFile(bundle + QStringLiteral("/Contents/Resources/strings"));
  for (const int build : {10, 11}) {
    if (executable == "build " + QByteArray::number(build) && info == plist(build) &&
        strings == "strings of " + QByteArray::number(build)) {
      return build;
    }
  }
  return 0;
}

void makeReadOnly(const QString &folder) {
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

// The id of a process that has ended.
qint64 endedProcessId() {
  QProcess process;
  process.start(QStringLiteral("/bin/true"), {});
  process.waitForFinished();
  return process.processId() ? process.processId() : 999999;
}

} // namespace

class HelperScriptTest : public QObject {
  Q_OBJECT

  struct Tree {
    QTemporaryDir dir;
    QString root = dir.path() + QStringLiteral("/it's a \"$HOME\" tree");
    QString cur = root + QStringLiteral("/Apps $x/Norvale.app");
    QString updateDir = root + QStringLiteral("/update");
    QString fresh = updateDir + QStringLiteral("/staging/Norvale.app");
    QString previous = updateDir + QStringLiteral("/previous");
    QString log = SwapJournal::logPathIn(updateDir);
    QString journal = SwapJournal::pathIn(updateDir);
    QString opened = root + QStringLiteral("/opened");
    QString opener = root + QStringLiteral("/open it.sh");
    QString script = updateDir + QStringLiteral("/helper.sh");
    SwapPlan plan = SwapPlan::forApp(cur);

    Tree() {
      makeBundle(cur, 10);
      makeBundle(fresh, 11);
      writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"$(dirname \"$0\")/opened\"\n", true);
    }

    // Runs the helper as the installer starts it; its exit status, or -SIGNAL when it was killed.
    int run(qint64 pid, const QString &pidMark = QString(), const QString &stepHook = QString(),
            const SwapCommands &commands = LinuxInstallerTools(nullptr).swapCommands(),
            int waitRounds = 600) {
      writeFile(script, HelperScript::text(commands, waitRounds, stepHook).toUtf8());
      SwapJournal::begin(updateDir, plan);
      QProcess helper;
      helper.start(QStringLiteral("/bin/sh"),
                   {script, QString::number(pid), cur, fresh, previous, opener, log, journal, plan.incoming,
                    plan.outgoing, pidMark, QStringLiteral("Norvale")});
      if (!helper.waitForFinished(30000)) {
        return -1000;
      }
      return helper.exitStatus() == QProcess::CrashExit ? -SIGKILL : helper.exitCode();
    }
    QByteArray logText() const { return readFile(log); }
    bool leftNothingBeside() const {
      return !QFileInfo::exists(plan.incoming) && !QFileInfo::exists(plan.outgoing);
    }
  };

private Q_SLOTS:
  void swapsTheBundleAndOpensIt() {
    Tree tree;
    QCOMPARE(tree.run(endedProcessId()), 0);
    QCOMPARE(buildAt(tree.cur), 11);
    QCOMPARE(buildAt(tree.previous + QStringLiteral("/Norvale.app")), 10);
    QVERIFY(!QFileInfo::exists(tree.fresh));
    QVERIFY(tree.leftNothingBeside());
    QCOMPARE(readFile(tree.opened), (tree.cur + QLatin1Char('\n')).toUtf8());
    const QByteArray log = tree.logText();
    QVERIFY2(log.startsWith("== "), log.constData());
    QVERIFY(log.contains(("helper start pid=")));
    QVERIFY(log.contains(("cur=" + tree.cur + " new=" + tree.fresh).toUtf8()));
    QVERIFY(log.contains("swapped; opening\n== done\n"));
    // Nothing is left for the next start to tell.
    QVERIFY(!QFileInfo::exists(tree.journal));
    QCOMPARE(SwapJournal::recover(tree.updateDir, QStringLiteral("Norvale")).outcome,
             SwapReport::Outcome::none);
  }

  // An earlier update may have left read-only folders everywhere a swap works: beside the app, in
  // "previous" and in the unpacked bundle. None may make a move nest a bundle in another.
  void readOnlyLeftoversAreCleared() {
    Tree tree;
    makeBundle(tree.previous + QStringLiteral("/Norvale.app"), 9);
    makeReadOnly(tree.previous + QStringLiteral("/Norvale.app"));
    makeBundle(tree.plan.incoming, 9);
    makeReadOnly(tree.plan.incoming + QStringLiteral("/Contents"));
    makeReadOnly(tree.fresh + QStringLiteral("/Contents/Resources"));
    QCOMPARE(tree.run(endedProcessId()), 0);
    QCOMPARE(buildAt(tree.cur), 11);
    QCOMPARE(buildAt(tree.previous + QStringLiteral("/Norvale.app")), 10);
    QVERIFY(!QFileInfo::exists(tree.previous + QStringLiteral("/Norvale.app/Norvale.app")));
    QVERIFY(!QFileInfo::exists(tree.fresh));
    QVERIFY(tree.leftNothingBeside());
  }

  void aCopyThatFailsItsCheckLeavesTheOldApp_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("copy fails") << 0 << QByteArray("not swapped: cp failed");
    QTest::newRow("copy without Info.plist") << 1 << QByteArray("not swapped: the copy has no Info.plist");
    QTest::newRow("executable without its bit")
        << 2 << QByteArray("not swapped: the copy has no executable Norvale");
  }
  void aCopyThatFailsItsCheckLeavesTheOldApp() {
    QFETCH(int, fault);
    QFETCH(QByteArray, reason);
    Tree tree;
    switch (fault) {
    case 0:
      QVERIFY(QDir(tree.fresh).removeRecursively());
      break;
    case 1:
      QVERIFY(QFile::remove(tree.fresh + QStringLiteral("/Contents/Info.plist")));
      break;
    case 2:
      QVERIFY(QFile::setPermissions(tree.fresh + QStringLiteral("/Contents/MacOS/Norvale"),
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner));
      break;
    }
    QCOMPARE(tree.run(endedProcessId()), 1);
    QCOMPARE(buildAt(tree.cur), 10);
    QVERIFY(tree.leftNothingBeside());
    QCOMPARE(readFile(tree.opened), (tree.cur + QLatin1Char('\n')).toUtf8());
    QVERIFY2(tree.logText().contains(reason), tree.logText().constData());

    // The next start tells the person, once.
    const SwapReport report = SwapJournal::recover(tree.updateDir, QStringLiteral("Norvale"));
    QCOMPARE(report.message(QStringLiteral("Norvale")),
             std::optional<QString>(QStringLiteral(
                 "The last update could not be completed; Norvale 1.0.0 (10) is still installed.")));
    QCOMPARE(SwapJournal::recover(tree.updateDir, QStringLiteral("Norvale")).outcome,
             SwapReport::Outcome::none);
  }

  // Power loss, logout or kill -9 at any step: the next start finds one whole build at the app's
  // path, or puts one back, and clears what the swap left beside it.
  void aHelperKilledAtAnyStepIsRecoveredAtTheNextStart_data() {
    QTest::addColumn<QString>("stepHook");
    QTest::addColumn<bool>("killDuringCopy");
    QTest::addColumn<int>("build");
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("before the copy") << QStringLiteral("[ \"$1\" = copying ] && kill -KILL $$") << false << 10
                                     << QByteArray("stopped after step copying; Norvale 1.0.0 (10) is at ");
    QTest::newRow("during the copy") << QString() << true << 10
                                     << QByteArray("stopped after step copying; Norvale 1.0.0 (10) is at ");
    QTest::newRow("after the check") << QStringLiteral("[ \"$1\" = checked ] && kill -KILL $$") << false << 10
                                     << QByteArray("stopped after step checked; Norvale 1.0.0 (10) is at ");
    QTest::newRow("between the renames")
        << QStringLiteral("[ \"$1\" = moved-aside ] && kill -KILL $$") << false << 10
        << QByteArray("stopped after step moved-aside; put the previous app back; Norvale 1.0.0 (10) is at ");
    QTest::newRow("after the renames")
        << QStringLiteral("[ \"$1\" = in-place ] && kill -KILL $$") << false << 11
        << QByteArray("stopped after step in-place; Norvale 1.0.0 (11) is at ");
  }
  void aHelperKilledAtAnyStepIsRecoveredAtTheNextStart() {
    QFETCH(QString, stepHook);
    QFETCH(bool, killDuringCopy);
    QFETCH(int, build);
    QFETCH(QByteArray, logged);
    Tree tree;
    SwapCommands commands = LinuxInstallerTools(nullptr).swapCommands();
    if (killDuringCopy) {
      commands.copyBundle =
          QStringLiteral("mkdir -p -- \"$INCOMING/Contents\" && "
                         "cp -- \"$NEW/Contents/Info.plist\" \"$INCOMING/Contents/\" && kill -KILL $$");
    }
    QCOMPARE(tree.run(endedProcessId(), QString(), stepHook, commands), -SIGKILL);
    QVERIFY(!QFileInfo::exists(tree.opened));

    const SwapReport report = SwapJournal::recover(tree.updateDir, QStringLiteral("Norvale"));
    QCOMPARE(buildAt(tree.cur), build);
    QVERIFY(tree.leftNothingBeside());
    QCOMPARE(report.outcome,
             build == 11 ? SwapReport::Outcome::completed : SwapReport::Outcome::notCompleted);
    QVERIFY2(tree.logText().contains(logged + tree.cur.toUtf8()), tree.logText().constData());
    QVERIFY(!QFileInfo::exists(tree.journal));
  }

  // Killed after the new app's rename but before the journal said so: the new build is whole and
  // in place, and is reported as such.
  void aSwapKilledBeforeItsLastJournalLineCountsAsDone() {
    Tree tree;
    SwapJournal::begin(tree.updateDir, tree.plan);
    QFile journal(tree.journal);
    QVERIFY(journal.open(QIODevice::Append));
    journal.write("helper=999999 1\nstep copying\nstep copied\nstep checked\nstep moved-aside\n");
    journal.close();
    QVERIFY(QDir().rename(tree.cur, tree.plan.outgoing));
    QVERIFY(QDir().rename(tree.fresh, tree.cur));
    const SwapReport report = SwapJournal::recover(tree.updateDir, QStringLiteral("Norvale"));
    QCOMPARE(report.outcome, SwapReport::Outcome::completed);
    QCOMPARE(buildAt(tree.cur), 11);
    QVERIFY(tree.leftNothingBeside());
    QCOMPARE(report.message(QStringLiteral("Norvale")), std::nullopt);
  }

  // Only the process that started the helper counts as the app: not an unreaped zombie of it, not
  // another process that got its id.
  void waitsForTheAppItselfOnly_data() {
    QTest::addColumn<int>("who");
    QTest::addColumn<int>("status");
    QTest::newRow("the app still runs") << 0 << 2;
    QTest::newRow("a zombie") << 1 << 0;
    QTest::newRow("the id now names another process") << 2 << 0;
  }
  void waitsForTheAppItselfOnly() {
    QFETCH(int, who);
    QFETCH(int, status);
    Tree tree;
    qint64 pid = QCoreApplication::applicationPid();
    QString mark = processStartMark(pid).value_or(QString());
    QVERIFY(!mark.isEmpty());
    pid_t zombie = 0;
    if (who == 1) {
      int gate[2];
      QCOMPARE(::pipe(gate), 0);
      zombie = ::fork();
      if (zombie == 0) {
        char byte;
        ::close(gate[1]);
        (void)::read(gate[0], &byte, 1);
        ::_exit(0);
      }
      ::close(gate[0]);
      pid = zombie;
      QTRY_VERIFY(processStartMark(pid).has_value());
      mark = *processStartMark(pid);
      ::close(gate[1]);
      QTRY_VERIFY(!processStartMark(pid).has_value()); // ended, not reaped
      QCOMPARE(::kill(zombie, 0), 0);
    } else if (who == 2) {
      mark = QStringLiteral("1");
    }
    const int exitStatus = tree.run(pid, mark, QString(), LinuxInstallerTools(nullptr).swapCommands(), 3);
    if (zombie) {
      ::waitpid(zombie, nullptr, 0);
    }
    QCOMPARE(exitStatus, status);
    QCOMPARE(buildAt(tree.cur), status == 0 ? 11 : 10);
    if (status == 2) {
      QVERIFY(QFileInfo::exists(tree.fresh));
      QVERIFY(!QFileInfo::exists(tree.opened));
      QVERIFY(tree.logText().endsWith("app still running after 0.3 s; nothing changed\n"));
    }
  }

  void aLogThatCannotBeOpenedCostsTheLogNotTheSwap() {
    Tree tree;
    QVERIFY(QDir().mkpath(tree.log)); // a folder where the log should be
    QCOMPARE(tree.run(endedProcessId()), 0);
    QCOMPARE(buildAt(tree.cur), 11);
    const SwapReport report = SwapJournal::recover(tree.updateDir, QStringLiteral("Norvale"));
    QCOMPARE(report.outcome, SwapReport::Outcome::completed);
    QCOMPARE(report.message(QStringLiteral("Norvale")),
             std::optional<QString>(QStringLiteral(
                 "Norvale 1.0.0 (11) was installed, but the update helper could not write its log.")));
  }

  // The opener starts the executable that Info.plist names, whatever the bundle is called.
  void theOpenerStartsTheExecutableInfoPlistNames() {
    Tree tree;
    const QString bundle = tree.root + QStringLiteral("/Apps $x/Renamed.app");
    QVERIFY(QDir().rename(tree.cur, bundle));
    QByteArray info = plist(10);
    info.replace("<string>Norvale</string>", "<string>Runner $1</string>");
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"), info);
    writeFile(bundle + QStringLiteral("/Contents/MacOS/Runner $1"),
              "#!/bin/sh\necho started >\"$(dirname \"$0\")/started\"\n", true);
    const QString opener = LinuxInstallerTools(nullptr).prepareOpener(tree.updateDir);
    QCOMPARE(QProcess::execute(opener, {bundle}), 0);
    QTRY_COMPARE(readFile(bundle + QStringLiteral("/Contents/MacOS/started")), QByteArray("started\n"));

    // A bundle whose Info.plist names nothing that can run is not opened.
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"), plist(10).replace("Norvale", "../../x"));
    QCOMPARE(QProcess::execute(opener, {bundle}), 1);
  }

  void aRunningHelperIsLeftToFinish() {
    Tree tree;
    SwapJournal::begin(tree.updateDir, tree.plan);
    QFile journal(tree.journal);
    QVERIFY(journal.open(QIODevice::Append));
    journal.write(("helper=" + QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
                   processStartMark(QCoreApplication::applicationPid()).value_or(QString()).toUtf8() +
                   "\nstep moved-aside\n"));
    journal.close();
    QVERIFY(QDir().rename(tree.cur, tree.plan.outgoing));
    QCOMPARE(SwapJournal::recover(tree.updateDir, QStringLiteral("Norvale")).outcome,
             SwapReport::Outcome::helperRunning);
    QVERIFY(!QFileInfo::exists(tree.cur));
    QVERIFY(QFileInfo::exists(tree.journal));
  }
};

QTEST_GUILESS_MAIN(HelperScriptTest)
#include "helper_script_test.moc"
