#include "app_entry.h"
#include "platform/app_settings.h"
#include "platform/desktop_app.h"
#include "platform/single_instance.h"
#include "platform/window_activation.h"
#include "runner/main_window.h"

#include <QApplication>
#include <QFile>

#include <unistd.h>

int main(int argc, char *argv[]) {
  // Before the application object, whose platform plugin takes it for this start's own window.
  const QString activationToken = norvale::activationTokenOfThisStart();
  QApplication application(argc, argv);
  // The window then belongs to the launcher entry: one icon in the dock, with our name and badge.
  QGuiApplication::setDesktopFileName(norvale::desktopAppId());

  // One window per user: a second start hands its arguments over, the first comes to the front.
  norvale::SingleInstance instance;
  if (instance.claim(QCoreApplication::arguments().mid(1), activationToken) ==
      norvale::SingleInstance::Role::handedOver) {
    return 0;
  }
  // A start while an update swaps this very bundle would run on the files being moved away: it
  // waits for the swap and starts the build now in place, once (the mark stops a loop).
  const QString startedAs = QFile::decodeName(argv[0]);
  const bool startedAfterSwap = !qEnvironmentVariableIsEmpty("NORVALE_STARTED_AFTER_SWAP");
  qunsetenv("NORVALE_STARTED_AFTER_SWAP"); // what this app starts is a start of its own
  if (!startedAfterSwap && startedAs.startsWith(QLatin1Char('/'))) {
    if (const std::optional<QString> executable = norvale::executableAfterSwap(startedAs)) {
      instance.release();
      qputenv("NORVALE_STARTED_AFTER_SWAP", "1");
      const QByteArray path = QFile::encodeName(*executable);
      ::execv(path.constData(), argv);
      qWarning("cannot start the updated app: %s", path.constData());
    }
  }

  // Closing the main window, the only one, quits the application.
  QApplication::setQuitOnLastWindowClosed(true);
  const std::unique_ptr<QSettings> settings = norvale::openAppSettings();
  int status = 0;
  {
    norvale::MainWindow window;
    window.keepPlacementIn(settings.get());
    QObject::connect(&instance, &norvale::SingleInstance::activated, &window,
                     [&window](const QStringList &, const QString &token) { window.bringToFront(token); });
    window.show();
    status = QApplication::exec();
  }
  // The window took the session with it; the calls it cancelled end now, while events still run.
  norvale::finishPendingCalls();
  return status;
}
