#pragma once

#include <QMainWindow>

namespace norvale {

// The one main window. Its set-up puts the App library's root view into it and fixes its sizes.
class MainWindow : public QMainWindow {
  Q_OBJECT

public:
  static constexpr QSize kMinimumSize{1040, 680};
  static constexpr QSize kFirstContentSize{1320, 820};

  explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace norvale
