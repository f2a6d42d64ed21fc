// The real app updates itself: build 10 of this tree, installed in a folder of its own and shown on
// an X server of its own, checks the store this build was made for (norvale-release serve), shows
// the card, and a click on "Update now" downloads, verifies and hands off; the app quits, the swap
// helper replaces the bundle and the new one starts. Build 11 is this build's own bundle with build
// 11 in its Info.plist, signed with the build's bundle key: making a second build of the tree is
// scripts/demo-update's work, too slow for a test. Run through with-secret-service, as the app reads
// its keychain at start.

#include "release_tool.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <optional>

using namespace norvale::test;

namespace {

const QString kAppBundle = QStringLiteral(NORVALE_APP_BUNDLE);
const QUrl kManifestUrl(QStringLiteral(NORVALE_UPDATE_MANIFEST_URL));
constexpr int kPatience = 60000; // ms: a real app, possibly under a sanitizer, and a real store

QByteArray run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(kPatience)) {
    process.kill();
    process.waitForFinished();
  }
  return process.readAllStandardOutput();
}

// The process that runs `executable` now, found through /proc: the helper starts the new build
// detached, so it is no child of ours.
std::optional<pid_t> processRunning(const QString &executable) {
  QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
  while (processes.hasNext()) {
    const QString entry = processes.next();
    bool isNumber = false;
    const pid_t pid = QFileInfo(entry).fileName().toInt(&isNumber);
    if (isNumber && QFileInfo(entry + QStringLiteral("/exe")).symLinkTarget() == executable) {
      return pid;
    }
  }
  return std::nullopt;
}

QString plistBuild(const QString &bundle) {
  static const QRegularExpression build(
      QStringLiteral("<key>CFBundleVersion</key>\\s*<string>(\\d+)</string>"));
  return build.match(QString::fromUtf8(readFile(bundle + QStringLiteral("/Contents/Info.plist"))))
      .captured(1);
}

// A private X server on a free display number.
class XServer {
public:
  XServer() {
    process_.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1400x900x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (process_.waitForReadyRead(20000)) {
      display_ = QLatin1Char(':') + QString::fromLatin1(process_.readLine().trimmed());
    }
  }
  ~XServer() {
    process_.terminate();
    process_.waitForFinished(5000);
  }
  XServer(const XServer &) = delete;
  XServer &operator=(const XServer &) = delete;

  QString display() const { return display_; }

private:
  QProcess process_;
  QString display_;
};

} // namespace

class AppUpdateTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void build10ReplacesItselfWithBuild11() {
    if (kManifestUrl.host() != QStringLiteral("127.0.0.1")) {
      QSKIP("this build's update store is not local");
    }
    QTemporaryDir dir;
    const QString stage = dir.path() + QStringLiteral("/stage");
    const QString store = dir.path() + QStringLiteral("/store");
    const QString applications = dir.path() + QStringLiteral("/Applications");
    const QString installed = applications + QStringLiteral("/Norvale.app");
    const QString executable = installed + QStringLiteral("/Contents/MacOS/Norvale");
    const QString updateDir = dir.path() + QStringLiteral("/data/com.morvel.norvale/update");

    // Build 11: this build's bundle, renumbered before it is signed.
    runReleaseTool(
        {QStringLiteral("bundle"), QStringLiteral("--app"), kAppBundle, QStringLiteral("--out"), stage});
    const QString plist = stage + QStringLiteral("/Norvale.app/Contents/Info.plist");
    QByteArray plistText = readFile(plist);
    const QByteArray build10 = "<key>CFBundleVersion</key>\n\t<string>10</string>";
    QVERIFY2(plistText.contains(build10), plistText.constData());
    writeFile(plist, plistText.replace(build10, "<key>CFBundleVersion</key>\n\t<string>11</string>"));
    runReleaseTool({QStringLiteral("codesign"), QStringLiteral("--key"),
                    kUpdateKeysDir + QStringLiteral("/bundle-signing-key.pem"),
                    stage + QStringLiteral("/Norvale.app")});
    QDir().mkpath(store);
    const QString zip = store + QStringLiteral("/norvale-11.zip");
    zipBundle(stage, zip);
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(kManifestUrl.port());
    writeFile(store + kManifestUrl.path(),
              signedManifest(stage, 1, zip, base + QStringLiteral("/norvale-11.zip")));
    ServedStore served(store, kManifestUrl.port());

    // Build 10 installed, started on a display of its own with its data in the test's folder.
    runReleaseTool({QStringLiteral("bundle"), QStringLiteral("--app"), kAppBundle, QStringLiteral("--out"),
                    applications});
    XServer x;
    QVERIFY2(!x.display().isEmpty(), "Xvfb did not start");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), x.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));
    // The app says where "Update now" is once the card first draws it (the first-paint probe).
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("norvale.desk.ui.first_paint.info=true"));
    const QString appLog = dir.path() + QStringLiteral("/app.log");
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    app.setStandardErrorFile(appLog);
    app.start(executable, {});
    QVERIFY(app.waitForStarted());
    static const QRegularExpression drawn(
        QStringLiteral("update-now-drawn \\d+ (-?\\d+) (-?\\d+) (\\d+) (\\d+)"));
    QRegularExpressionMatch button;
    QTRY_VERIFY_WITH_TIMEOUT((button = drawn.match(QString::fromUtf8(readFile(appLog)))).hasMatch() ||
                                 app.state() != QProcess::Running,
                             kPatience);
    QVERIFY2(button.hasMatch(), readFile(appLog).constData());
    const QByteArray window =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--name"), QStringLiteral("^Norvale$")},
            environment)
            .split('\n')
            .value(0);
    QVERIFY2(!window.isEmpty(), "the app's window did not show");

    // A click in the middle of the button, as the X server delivers a person's click.
    const int middleX = button.captured(1).toInt() + button.captured(3).toInt() / 2;
    const int middleY = button.captured(2).toInt() + button.captured(4).toInt() / 2;
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(window),
         QString::number(middleX), QString::number(middleY), QStringLiteral("click"), QStringLiteral("1")},
        environment);
    QTRY_VERIFY_WITH_TIMEOUT(served.log().contains("GET /norvale-11.zip") || app.state() != QProcess::Running,
                             kPatience);
    QVERIFY2(served.log().contains("GET /norvale-11.zip"), served.log().constData());

    // The app quits by itself once the helper has taken over, and cleanly.
    QVERIFY(app.waitForFinished(kPatience));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(readFile(updateDir + QStringLiteral("/helper.log")).contains("== done"),
                             kPatience);
    const QByteArray helperLog = readFile(updateDir + QStringLiteral("/helper.log"));
    QVERIFY2(helperLog.contains("swapped; opening\n== done\n"), helperLog.constData());
    QCOMPARE(plistBuild(installed), QStringLiteral("11"));
    QCOMPARE(plistBuild(updateDir + QStringLiteral("/previous/Norvale.app")), QStringLiteral("10"));

    // Build 11 runs from where build 10 was, and asks the store for the manifest in its turn.
    const QString swapped = QFileInfo(executable).canonicalFilePath();
    std::optional<pid_t> build11;
    QTRY_VERIFY_WITH_TIMEOUT((build11 = processRunning(swapped)).has_value(), kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(served.log().count("GET /manifest.json") >= 2, kPatience);
    ::kill(*build11, SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!processRunning(swapped), kPatience);
  }
};

QTEST_GUILESS_MAIN(AppUpdateTest)
#include "app_update_test.moc"
