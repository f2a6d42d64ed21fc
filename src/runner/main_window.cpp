#include "runner/main_window.h"

#include "app_entry.h"

#include <QGuiApplication>
#include <QScreen>

namespace norvale {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
  setCentralWidget(createAppView(this));
  setMinimumSize(kMinimumSize);
  resize(kFirstContentSize);
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  setWindowTitle(QStringLiteral("Norvale"));
  // The saved-session store looks the secure store up when it is used, so registering it last,
  // after the root view exists, is in time.
  registerSecureStore();
}

} // namespace norvale
