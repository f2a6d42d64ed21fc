#include "runner/main_window.h"

#include "app_entry.h"
#include "platform/kept_geometry.h"
#include "platform/window_activation.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace norvale {

namespace {

const QString kPlacementKey = QStringLiteral("window/placement");

} // namespace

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

void MainWindow::keepPlacementIn(QSettings *settings) {
  placement_ = settings;
  const QByteArray kept = settings->value(kPlacementKey).toByteArray();
  // A damaged value leaves the first-start placement; one with sizes past any screen or corners
  // that wrap an int is damaged too.
  if (!kept.isEmpty() && isPlausibleKeptGeometry(kept)) {
    restoreGeometry(kept);
  }
  // An update quits the app without closing its window first.
  connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::savePlacement, Qt::UniqueConnection);
}

void MainWindow::bringToFront(const QString &activationToken) {
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  norvale::activateWindow(windowHandle(), activationToken);
}

void MainWindow::closeEvent(QCloseEvent *event) {
  savePlacement();
  QMainWindow::closeEvent(event);
}

void MainWindow::savePlacement() {
  if (placement_) {
    placement_->setValue(kPlacementKey, saveGeometry());
    placement_->sync();
  }
}

} // namespace norvale
