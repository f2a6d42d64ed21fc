// The swap helper runs after the app has quit, with nobody watching: the only proof of what it did
// is the tree it leaves, its log and its journal, which the next start reads. It runs here for
// real, in a temporary tree whose paths hold blanks, quotes and "$", so a path that is not quoted
// splits or expands and the test sees it. Whatever happens to the helper, once the next start has
// recovered, one whole build is at the app's path and the log says which; and at no instant while
// it runs is the app's path without one.

#include "platform/linux_installer_tools.h"
#include "platform/process_mark.h"
#include "test_bundles.h"
#include "test_files.h"
#include "update/helper_script.h"
#include "update/swap_journal.h"

#include <QCoreApplication>
#include <QDateTime>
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
  return TestBundles::plist(build);
}

int buildAt(const QString &bundle) {
  return TestBundles::buildAt(bundle);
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
    TestBundles bundles;
    QString tool = QStringLiteral(NORVALE_SWAP_TOOL);

    Tree() {
      bundles.make(cur, 10);
      bundles.make(fresh, 11);
      writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"$(dirname \"$0\")/opened\"\n", true);
    }

    // Runs the helper as the installer starts it; its exit status, or -SIGNAL when it was killed.
    int run(qint64 pid, const QString &pidMark = QString(), const QString &stepHook = QString(),
            const SwapCommands &commands = LinuxInstallerTools(nullptr).swapCommands(),
            int waitRounds = 600) {
      writeFile(script, HelperScript::text(commands, waitRounds, stepHook).toUtf8());
      SwapJournal::begin(updateDir, plan, QStringLiteral("11"));
      QProcess helper;
      helper.start(QStringLiteral("/bin/sh"),
                   {script, QString::number(pid), cur, fresh, previous, opener, log, journal, plan.incoming,
                    plan.outgoing, pidMark, QStringLiteral("Norvale"), tool});
      if (!helper.waitForFinished(30000)) {
        return -1000;
      }
      return helper.exitStatus() == QProcess::CrashExit ? -SIGKILL : helper.exitCode();
    }
    QByteArray logText() const { return readFile(log); }
    SwapReport recover() const {
      return SwapJournal::recover(updateDir, QStringLiteral("Norvale"), bundles.check());
    }
    // The journal as the installer and a helper that got to the given lines left it.
    void journalAs(const QByteArray &lines) const {
      SwapJournal::begin(updateDir, plan, QStringLiteral("11"));
      QFile file(journal);
      QVERIFY(file.open(QIODevice::Append));
      file.write(lines);
    }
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
    QCOMPARE(tree.recover().outcome, SwapReport::Outcome::none);
  }

  // An earlier update may have left read-only folders everywhere a swap works: beside the app, in
  // "previous" and in the unpacked bundle. None may make a move nest a bundle in another.
  void readOnlyLeftoversAreCleared() {
    Tree tree;
    tree.bundles.make(tree.previous + QStringLiteral("/Norvale.app"), 9);
    makeReadOnly(tree.previous + QStringLiteral("/Norvale.app"));
    tree.bundles.make(tree.plan.incoming, 9);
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
    const SwapReport report = tree.recover();
    QCOMPARE(report.message(QStringLiteral("Norvale")),
             std::optional<QString>(QStringLiteral(
                 "The last update could not be completed; Norvale 1.0.0 (10) is still installed.")));
    QCOMPARE(tree.recover().outcome, SwapReport::Outcome::none);
  }

  // Logout or kill -9 at any step: a whole build is at the app's path at that very instant (the
  // launcher entry points there, and a start must find an app), and the next start clears what
  // the swap left beside it. "just after the exchange" kills the helper the moment the tool has
  // exchanged the folders, before the journal says so.
  void aHelperKilledAtAnyStepIsRecoveredAtTheNextStart_data() {
    QTest::addColumn<QString>("stepHook");
    QTest::addColumn<int>("killAt");
    QTest::addColumn<int>("build");
    QTest::addColumn<QByteArray>("logged");
    const auto killAtStep = [](const char *step) {
      return QStringLiteral("[ \"$1\" = %1 ] && kill -KILL $$").arg(QLatin1String(step));
    };
    QTest::newRow("before the copy") << killAtStep("copying") << 0 << 10
                                     << QByteArray("stopped after step copying; Norvale 1.0.0 (10) is at ");
    QTest::newRow("during the copy") << QString() << 1 << 10
                                     << QByteArray("stopped after step copying; Norvale 1.0.0 (10) is at ");
    QTest::newRow("after the check") << killAtStep("checked") << 0 << 10
                                     << QByteArray("stopped after step checked; Norvale 1.0.0 (10) is at ");
    QTest::newRow("just before the exchange")
        << killAtStep("exchanging") << 0 << 10
        << QByteArray("stopped after step exchanging; Norvale 1.0.0 (10) is at ");
    QTest::newRow("just after the exchange")
        << QString() << 2 << 11 << QByteArray("stopped after step exchanging; Norvale 1.0.0 (11) is at ");
    QTest::newRow("after the exchange")
        << killAtStep("exchanged") << 0 << 11
        << QByteArray("stopped after step exchanged; Norvale 1.0.0 (11) is at ");
    QTest::newRow("before the journal goes")
        << killAtStep("done") << 0 << 11 << QByteArray("stopped after step done; Norvale 1.0.0 (11) is at ");
  }
  void aHelperKilledAtAnyStepIsRecoveredAtTheNextStart() {
    QFETCH(QString, stepHook);
    QFETCH(int, killAt);
    QFETCH(int, build);
    QFETCH(QByteArray, logged);
    Tree tree;
    SwapCommands commands = LinuxInstallerTools(nullptr).swapCommands();
    if (killAt == 1) {
      commands.copyBundle =
          QStringLiteral("mkdir -p -- \"$INCOMING/Contents\" && "
                         "cp -- \"$NEW/Contents/Info.plist\" \"$INCOMING/Contents/\" && kill -KILL $$");
    } else if (killAt == 2) {
      const QString wrapper = tree.root + QStringLiteral("/tool then kill");
      writeFile(wrapper,
                "#!/bin/sh\n\"" + tree.tool.toUtf8() +
                    "\" \"$@\"; status=$?\n[ \"$1\" = exchange ] && kill -KILL $PPID\nexit $status\n",
                true);
      tree.tool = wrapper;
    }
    QCOMPARE(tree.run(endedProcessId(), QString(), stepHook, commands), -SIGKILL);
    QVERIFY(!QFileInfo::exists(tree.opened));
    QCOMPARE(buildAt(tree.cur), build);

    const SwapReport report = tree.recover();
    QCOMPARE(buildAt(tree.cur), build);
    QVERIFY(tree.leftNothingBeside());
    QCOMPARE(report.outcome,
             build == 11 ? SwapReport::Outcome::completed : SwapReport::Outcome::notCompleted);
    QVERIFY2(tree.logText().contains(logged + tree.cur.toUtf8()), tree.logText().constData());
    QVERIFY(!QFileInfo::exists(tree.journal));
  }

  // A power cut can leave NULs or half a line where the helper's last lines were, and a folder
  // renamed into place whose files never reached the disk. The journal then cannot say how far
  // the swap got; only the bundles themselves can, and the one whole build is never removed.
  void aDamagedJournalNeverCostsTheLastWholeBuild_data() {
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("atApp");  // 10 or 11 whole, 0 a copy with empty files
    QTest::addColumn<int>("beside"); // likewise at .incoming, -1 nothing
    QTest::addColumn<int>("build");  // at the app's path after recovery, 0 none whole
    QTest::addColumn<int>("outcome");
    const QByteArray nuls(96, '\0');
    const int notCompleted = int(SwapReport::Outcome::notCompleted);
    QTest::newRow("NULs; empty files in place, the old build beside")
        << QByteArray("helper=999999 1\nstep copying\n") + nuls << 0 << 10 << 10 << notCompleted;
    QTest::newRow("a line cut short; empty files in place, the old build beside")
        << QByteArray("helper=999999 1\nstep copying\nstep cop") << 0 << 10 << 10 << notCompleted;
    QTest::newRow("NULs; the new build in place, the old beside")
        << QByteArray("helper=999999 1\nstep copying\n") + nuls << 11 << 10 << 11
        << int(SwapReport::Outcome::completed);
    QTest::newRow("NULs; the old build in place, a copy with empty files beside")
        << QByteArray("helper=999999 1\n") + nuls << 10 << 0 << 10 << notCompleted;
    QTest::newRow("NULs; no whole build anywhere")
        << QByteArray("helper=999999 1\n") + nuls << 0 << 0 << 0 << int(SwapReport::Outcome::appMissing);
  }
  void aDamagedJournalNeverCostsTheLastWholeBuild() {
    QFETCH(QByteArray, tail);
    QFETCH(int, atApp);
    QFETCH(int, beside);
    QFETCH(int, build);
    QFETCH(int, outcome);
    Tree tree;
    const auto place = [&tree](const QString &path, int what) {
      QVERIFY(QDir(path).removeRecursively());
      if (what > 0) {
        tree.bundles.make(path, what);
      } else if (what == 0) {
        tree.bundles.make(path, 11);
        for (const char *file :
             {"/Contents/Info.plist", "/Contents/MacOS/Norvale", "/Contents/Resources/strings"}) {
          writeFile(path + QLatin1String(file), QByteArray(), QByteArray(file).contains("MacOS"));
        }
      }
    };
    place(tree.cur, atApp);
    place(tree.plan.incoming, beside);
    tree.journalAs(tail);

    const SwapReport report = tree.recover();
    QCOMPARE(int(report.outcome), outcome);
    QCOMPARE(buildAt(tree.cur), build);
    if (build != 0) {
      QVERIFY(tree.leftNothingBeside());
    } else {
      // Nothing is removed: a person may still save what is there.
      QVERIFY(QFileInfo::exists(tree.cur));
      QVERIFY(QFileInfo::exists(tree.plan.incoming));
    }
    QVERIFY2(tree.logText().contains("the journal's tail is damaged"), tree.logText().constData());
    QVERIFY(!QFileInfo::exists(tree.journal));
  }

  // A helper line without its start mark is half a line (this system has marks): the id may name
  // any process by now, this one for instance, and must not hold every later update back.
  void aHelperLineWithoutItsMarkDoesNotBlock() {
    Tree tree;
    tree.journalAs("helper=" + QByteArray::number(QCoreApplication::applicationPid()) + "\nstep copying\n");
    const SwapReport report = tree.recover();
    QCOMPARE(report.outcome, SwapReport::Outcome::notCompleted);
    QCOMPARE(buildAt(tree.cur), 10);
    QVERIFY(!QFileInfo::exists(tree.journal));
  }

  // Killed after the new app's rename but before the journal said so: the new build is whole and
  // in place, and is reported as such.
  void aSwapKilledBeforeItsLastJournalLineCountsAsDone() {
    Tree tree;
    tree.journalAs("helper=999999 1\nstep copying\nstep copied\nstep checked\nstep moved-aside\n");
    QVERIFY(QDir().rename(tree.cur, tree.plan.outgoing));
    QVERIFY(QDir().rename(tree.fresh, tree.cur));
    const SwapReport report = tree.recover();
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
    const SwapReport report = tree.recover();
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

  // A start of the app that finds its own bundle being swapped waits instead of running on files
  // that are about to move away; any other state lets it start at once.
  void aStartSeesASwapOfItsBundleUnderWay_data() {
    QTest::addColumn<QByteArray>("lines"); // after the head; "-" no journal
    QTest::addColumn<bool>("otherApp");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("underWay");
    const QByteArray running =
        "helper=" + QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
        processStartMark(QCoreApplication::applicationPid()).value_or(QString()).toUtf8() + "\n";
    QTest::newRow("no swap") << QByteArray("-") << false << 0 << false;
    QTest::newRow("the helper runs") << running + "step copying\n" << false << 0 << true;
    QTest::newRow("the helper is being started") << QByteArray() << false << 0 << true;
    QTest::newRow("a head long left alone") << QByteArray() << false << 60 << false;
    QTest::newRow("the helper has ended")
        << QByteArray("helper=999999 1\nstep copying\n") << false << 0 << false;
    QTest::newRow("the helper said it is done") << running + "end swapped\n" << false << 0 << false;
    QTest::newRow("a swap of another copy of the app") << running << true << 0 << false;
  }
  void aStartSeesASwapOfItsBundleUnderWay() {
    QFETCH(QByteArray, lines);
    QFETCH(bool, otherApp);
    QFETCH(int, ageSeconds);
    QFETCH(bool, underWay);
    Tree tree;
    if (lines != "-") {
      tree.journalAs(lines);
      QFile journal(tree.journal);
      QVERIFY(journal.open(QIODevice::ReadWrite));
      QVERIFY(journal.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                  QFileDevice::FileModificationTime));
    }
    const QString app = otherApp ? tree.root + QStringLiteral("/Elsewhere/Norvale.app") : tree.cur;
    QCOMPARE(SwapJournal::swapUnderWay(tree.updateDir, app), underWay);
  }

  void aRunningHelperIsLeftToFinish() {
    Tree tree;
    tree.journalAs("helper=" + QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
                   processStartMark(QCoreApplication::applicationPid()).value_or(QString()).toUtf8() +
                   "\nstep moved-aside\n");
    QVERIFY(QDir().rename(tree.cur, tree.plan.outgoing));
    QCOMPARE(tree.recover().outcome, SwapReport::Outcome::helperRunning);
    QVERIFY(!QFileInfo::exists(tree.cur));
    QVERIFY(QFileInfo::exists(tree.journal));
  }
};

QTEST_GUILESS_MAIN(HelperScriptTest)
#include "helper_script_test.moc"
