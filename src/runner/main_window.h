#pragma once

#include <QMainWindow>

namespace norvale {

// The two doors of the App library that the window uses; tests put their own in.
struct AppLibrary {
  void (*registerSecureStore)();
  QWidget *(*createAppView)(QWidget *window);

  static AppLibrary loaded();
};

// The one main window. Its set-up puts the App library's root view into it and fixes its sizes.
class MainWindow : public QMainWindow {
  Q_OBJECT

public:
  static constexpr QSize kMinimumSize{1040, 680};
  static constexpr QSize kFirstContentSize{1320, 820};

  explicit MainWindow(AppLibrary app = AppLibrary::loaded(), QWidget *parent = nullptr);
};

} // namespace norvale
