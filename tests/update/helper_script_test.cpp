// The swap helper runs after the app has quit, with nobody watching: the only proof of what it did
// is the tree it leaves and its log. It runs here for real, in a temporary tree whose paths hold
// blanks, quotes and "$", so a path that is not quoted splits or expands and the test sees it.

#include "platform/linux_installer_tools.h"
#include "update/helper_script.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace norvale;

namespace {

void writeFile(const QString &path, const QByteArray &content) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
}

QByteArray readFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    QString fresh = root + QStringLiteral("/update/staging/Norvale.app");
    QString previous = root + QStringLiteral("/update/previous");
    QString log = root + QStringLiteral("/update/helper.log");
    QString opened = root + QStringLiteral("/opened");
    QString opener = root + QStringLiteral("/open it.sh");
    QString script = root + QStringLiteral("/update/helper.sh");

    Tree(int waitRounds = HelperScript::kWaitRounds) {
      writeFile(cur + QStringLiteral("/Contents/Info.plist"), "old");
      writeFile(cur + QStringLiteral("/Contents/MacOS/Norvale"), "old app");
      writeFile(fresh + QStringLiteral("/Contents/Info.plist"), "new");
      writeFile(fresh + QStringLiteral("/Contents/MacOS/Norvale"), "new app");
      writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"$(dirname \"$0\")/opened\"\n");
      QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      writeFile(script, HelperScript::text(LinuxInstallerTools(nullptr).swapCommands(), waitRounds).toUtf8());
    }

    int run(qint64 pid) const {
      QProcess helper;
      helper.start(QStringLiteral("/bin/sh"),
                   {script, QString::number(pid), cur, fresh, previous, opener, log});
      if (!helper.waitForFinished(30000)) {
        return -1;
      }
      return helper.exitCode();
    }
    QByteArray logText() const { return readFile(log); }
  };

private Q_SLOTS:
  void swapsTheBundleAndOpensIt() {
    Tree tree;
    QCOMPARE(tree.run(endedProcessId()), 0);
    QCOMPARE(readFile(tree.cur + QStringLiteral("/Contents/MacOS/Norvale")), QByteArray("new app"));
    QCOMPARE(readFile(tree.previous + QStringLiteral("/Norvale.app/Contents/MacOS/Norvale")),
             QByteArray("old app"));
    QVERIFY(!QFileInfo::exists(tree.fresh));
    QCOMPARE(readFile(tree.opened), (tree.cur + QLatin1Char('\n')).toUtf8());
    const QByteArray log = tree.logText();
    QVERIFY2(log.startsWith("== "), log.constData());
    QVERIFY(log.contains((" helper start pid=")));
    QVERIFY(log.contains(("cur=" + tree.cur + " new=" + tree.fresh).toUtf8()));
    QVERIFY(log.contains("swapped; opening\n== done\n"));
  }

  void aFailedCopyPutsTheOldAppBack_data() {
    QTest::addColumn<bool>("newMissing");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("copy fails") << true << QByteArray("restoring the previous app: cp failed");
    QTest::newRow("copy without Info.plist")
        << false << QByteArray("restoring the previous app: the copy has no Info.plist");
  }
  void aFailedCopyPutsTheOldAppBack() {
    QFETCH(bool, newMissing);
    QFETCH(QByteArray, reason);
    Tree tree;
    if (newMissing) {
      QVERIFY(QDir(tree.fresh).removeRecursively());
    } else {
      QVERIFY(QFile::remove(tree.fresh + QStringLiteral("/Contents/Info.plist")));
    }
    QCOMPARE(tree.run(endedProcessId()), 1);
    QCOMPARE(readFile(tree.cur + QStringLiteral("/Contents/MacOS/Norvale")), QByteArray("old app"));
    QCOMPARE(readFile(tree.cur + QStringLiteral("/Contents/Info.plist")), QByteArray("old"));
    QVERIFY(!QFileInfo::exists(tree.previous + QStringLiteral("/Norvale.app")));
    QCOMPARE(readFile(tree.opened), (tree.cur + QLatin1Char('\n')).toUtf8());
    QVERIFY2(tree.logText().contains(reason), tree.logText().constData());
  }

  void anAppThatDoesNotQuitIsLeftAlone() {
    Tree tree(3);
    QCOMPARE(tree.run(QCoreApplication::applicationPid()), 2);
    QCOMPARE(readFile(tree.cur + QStringLiteral("/Contents/MacOS/Norvale")), QByteArray("old app"));
    QVERIFY(QFileInfo::exists(tree.fresh));
    QVERIFY(!QFileInfo::exists(tree.previous));
    QVERIFY(!QFileInfo::exists(tree.opened));
    QVERIFY(tree.logText().endsWith("app still running after 0.3 s; nothing changed\n"));
  }
};

QTEST_GUILESS_MAIN(HelperScriptTest)
#include "helper_script_test.moc"
