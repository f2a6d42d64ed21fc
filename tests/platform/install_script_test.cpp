// scripts/install as a user runs it, into a temporary HOME: the bundle lands where the updater can
// replace it, the launcher entry starts exactly that executable, the desktop's own validators accept
// the entry and the metainfo, the icons have their sizes, and --uninstall takes every file away.
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kScript = QStringLiteral(NORVALE_SOURCE_DIR "/scripts/install");
const QString kBuildDir = QStringLiteral(NORVALE_BUILD_DIR);
const QString kAppId = QStringLiteral("com.morvel.norvale");
constexpr int kPatience = 120000; // ms: the bundle is copied file by file

struct Run {
  int exitCode = -1;
  QString output;
};

Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(kPatience)) {
    process.kill();
    process.waitForFinished();
  }
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAll())};
}

// Every file below `root`, relative to it.
QSet<QString> filesBelow(const QString &root) {
  QSet<QString> files;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    files.insert(it.next().mid(root.size()));
  }
  return files;
}

// The one argument of an Exec value, read back as the desktop does: the string value's escapes
// first, then the quoting of the command line.
QString execArgument(QString value) {
  value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  if (!value.startsWith(QLatin1Char('"'))) {
    return value;
  }
  QString argument;
  for (qsizetype i = 1; i < value.size() - 1; ++i) {
    if (value.at(i) == QLatin1Char('\\')) {
      ++i;
    }
    argument += value.at(i);
  }
  return argument;
}

} // namespace

class InstallScriptTest : public QObject {
  Q_OBJECT

  static QProcessEnvironment userWithHome(const QString &home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.insert(QStringLiteral("NORVALE_BUILD_DIR"), kBuildDir);
    return environment;
  }

private Q_SLOTS:
  // A home whose path needs quoting on the Exec line: the entry must still start the installed app.
  void installsForTheUserWhereTheDesktopLooks() {
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/Dana's $home \"x\"");
    QVERIFY(QDir().mkpath(home));
    const QProcessEnvironment user = userWithHome(home);
    const QString data = home + QStringLiteral("/.local/share");

    const Run installed = run(kScript, {}, user);
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.output));
    const QString executable = data + QStringLiteral("/norvale/Norvale.app/Contents/MacOS/Norvale");
    QVERIFY(QFileInfo(executable).isExecutable());
    QVERIFY(QFileInfo::exists(data + QStringLiteral("/norvale/Norvale.app/Contents/Info.plist")));

    const QString entry = data + QStringLiteral("/applications/") + kAppId + QStringLiteral(".desktop");
    const Run entryValid = run(QStringLiteral("desktop-file-validate"), {entry}, user);
    QVERIFY2(entryValid.exitCode == 0 && entryValid.output.isEmpty(), qPrintable(entryValid.output));
    QFile entryFile(entry);
    QVERIFY(entryFile.open(QIODevice::ReadOnly));
    const QString entryText = QString::fromUtf8(entryFile.readAll());
    const QRegularExpressionMatch exec =
        QRegularExpression(QStringLiteral("^Exec=(.*)$"), QRegularExpression::MultilineOption)
            .match(entryText);
    QVERIFY(exec.hasMatch());
    QCOMPARE(execArgument(exec.captured(1)), executable);
    QVERIFY(entryText.contains(QStringLiteral("\nStartupWMClass=Norvale\n")));
    QVERIFY(entryText.contains(QStringLiteral("\nIcon=") + kAppId + QLatin1Char('\n')));

    const QString metainfo = data + QStringLiteral("/metainfo/") + kAppId + QStringLiteral(".metainfo.xml");
    const Run metainfoValid = run(QStringLiteral("appstreamcli"),
                                  {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo}, user);
    QVERIFY2(metainfoValid.exitCode == 0, qPrintable(metainfoValid.output));

    for (const int size : {48, 128, 256}) {
      const QImage icon(data + QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(size) + kAppId +
                        QStringLiteral(".png"));
      QCOMPARE(icon.size(), QSize(size, size));
      QVERIFY(icon.hasAlphaChannel());
    }

    // Installing again replaces the earlier install in place.
    const QSet<QString> before = filesBelow(home);
    QCOMPARE(run(kScript, {}, user).exitCode, 0);
    QCOMPARE(filesBelow(home), before);
  }

  void uninstallTakesAwayEveryFileItPutDown() {
    QTemporaryDir home;
    const QProcessEnvironment user = userWithHome(home.path());
    // The user's own files beside ours stay, and so does what the app keeps of the desk.
    const QString own = home.path() + QStringLiteral("/.local/share/applications/other.desktop");
    const QString deskData = home.path() + QStringLiteral("/.local/share/com.morvel.norvale/seen/x.txt");
    for (const QString &file : {own, deskData}) {
      QVERIFY(QDir().mkpath(QFileInfo(file).path()));
      QFile(file).open(QIODevice::WriteOnly);
    }
    // The updater's state stays too; only the builds that updates replaced go with the app.
    const QString updateDir = home.path() + QStringLiteral("/.local/share/com.morvel.norvale/update");
    const QString seq = updateDir + QStringLiteral("/seq.json");
    QVERIFY(QDir().mkpath(updateDir));
    QFile(seq).open(QIODevice::WriteOnly);
    const QSet<QString> before = filesBelow(home.path());

    QCOMPARE(run(kScript, {}, user).exitCode, 0);
    QVERIFY(filesBelow(home.path()).size() > before.size() + 5);
    const QString appFolder = home.path() + QStringLiteral("/.local/share/norvale");
    for (const QString &leftover : {appFolder + QStringLiteral("/.Norvale.app.outgoing"),
                                    appFolder + QStringLiteral("/.Norvale.app.incoming"),
                                    updateDir + QStringLiteral("/previous/Norvale.app")}) {
      QVERIFY(QDir().mkpath(leftover + QStringLiteral("/Contents/MacOS")));
      QFile(leftover + QStringLiteral("/Contents/MacOS/Norvale")).open(QIODevice::WriteOnly);
      QFile::setPermissions(leftover + QStringLiteral("/Contents"),
                            QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const Run removed = run(kScript, {QStringLiteral("--uninstall")}, user);
    QVERIFY2(removed.exitCode == 0, qPrintable(removed.output));
    QCOMPARE(filesBelow(home.path()), before);
    QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/.local/share/norvale")));
  }

  // The desktop looks an entry's program up before it unescapes "%%", so it would never list an
  // app installed under a path with "%": the script says so and installs nothing.
  void refusesAPathTheDesktopCannotStart() {
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/100%home");
    QVERIFY(QDir().mkpath(home));
    const Run refused = run(kScript, {}, userWithHome(home));
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.output.contains(
                 QStringLiteral("holds a %, and the desktop cannot start an app from such a path")),
             qPrintable(refused.output));
    QVERIFY(filesBelow(home).isEmpty());
  }

  void followsXdgDataHome() {
    QTemporaryDir dir;
    QProcessEnvironment user = userWithHome(dir.path() + QStringLiteral("/home"));
    const QString data = dir.path() + QStringLiteral("/data");
    user.insert(QStringLiteral("XDG_DATA_HOME"), data);
    QCOMPARE(run(kScript, {}, user).exitCode, 0);
    QVERIFY(QFileInfo(data + QStringLiteral("/norvale/Norvale.app/Contents/MacOS/Norvale")).isExecutable());
    QVERIFY(QFileInfo::exists(data + QStringLiteral("/applications/") + kAppId + QStringLiteral(".desktop")));
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/home/.local")));
  }

  void refusesWhatItDoesNotKnow() {
    QTemporaryDir home;
    const Run wrong = run(kScript, {QStringLiteral("--everything")}, userWithHome(home.path()));
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY2(wrong.output.startsWith(QStringLiteral("usage: scripts/install")), qPrintable(wrong.output));
    QVERIFY(filesBelow(home.path()).isEmpty());
  }
};

QTEST_GUILESS_MAIN(InstallScriptTest)
#include "install_script_test.moc"
