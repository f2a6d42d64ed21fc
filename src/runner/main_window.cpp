#include "runner/main_window.h"

#include "app_entry.h"

#include <QGuiApplication>
#include <QScreen>

namespace norvale {

AppLibrary AppLibrary::loaded() {
  return AppLibrary{&norvale::registerSecureStore, &norvale::createAppView};
}

MainWindow::MainWindow(AppLibrary app, QWidget *parent) : QMainWindow(parent) {
  // First: the root view starts restoring the saved session as soon as it exists, and a store that
  // is not registered yet reads as empty, which would send a signed-in user to the sign-in screen.
  app.registerSecureStore();
  setCentralWidget(app.createAppView(this));
  setMinimumSize(kMinimumSize);
  resize(kFirstContentSize);
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  setWindowTitle(QStringLiteral("Norvale"));
}

} // namespace norvale
