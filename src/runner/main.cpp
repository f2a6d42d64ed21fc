#include "runner/main_window.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  // Closing the main window, the only one, quits the application.
  QApplication::setQuitOnLastWindowClosed(true);
  norvale::MainWindow window;
  window.show();
  return QApplication::exec();
}
