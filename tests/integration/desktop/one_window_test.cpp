// The real app, built from this tree, keeps one window per user session: a second start on the same
// session bus hands its arguments to the first and ends without a window (and so without a session
// or a watch of its own) while the first runs on. Run on an X server of its own (xvfb-run) inside
// with-secret-service, whose private session bus and keyring the app uses. (That the first window
// then comes to the front is main_window_test's: without a window manager, X gives the focus only
// to whoever asked last, which a test cannot stage fairly.)
#include <QProcess>
#include <QTest>

namespace {

const QString kExecutable = QStringLiteral(NORVALE_APP_BUNDLE "/Contents/MacOS/Norvale");
constexpr int kPatience = 60000; // ms: a real app, possibly under a sanitizer

QString xdotool(const QStringList &arguments) {
  QProcess process;
  process.start(QStringLiteral("xdotool"), arguments);
  if (!process.waitForFinished(kPatience)) {
    process.kill();
    process.waitForFinished();
  }
  return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

QStringList norvaleWindows() {
  return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^Norvale$")})
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QProcessEnvironment onTheDisplay() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return environment;
}

} // namespace

class OneWindowTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("NORVALE_PRIVATE_SESSION_BUS") ||
        qEnvironmentVariableIsEmpty("DISPLAY")) {
      QFAIL("run this test through with-secret-service and xvfb-run");
    }
  }

  void aSecondStartHandsOverAndEnds() {
    QProcess first;
    first.setProcessEnvironment(onTheDisplay());
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(kExecutable, {});
    QVERIFY(first.waitForStarted());
    const QString window =
        xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--name"), QStringLiteral("^Norvale$")})
            .section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(!window.isEmpty(), "the first start's window did not show");

    QProcess second;
    second.setProcessEnvironment(onTheDisplay());
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(kExecutable, {QStringLiteral("--from-the-launcher")});
    QVERIFY(second.waitForFinished(kPatience));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QCOMPARE(norvaleWindows(), QStringList{window});
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(kPatience));
  }
};

QTEST_GUILESS_MAIN(OneWindowTest)
#include "one_window_test.moc"
