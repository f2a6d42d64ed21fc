#include "runner/main_window.h"

#include "app_entry.h"

#include <QGuiApplication>
#include <QScreen>

namespace norvale {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
  registerSecureStore();
  setCentralWidget(createAppView(this));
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
