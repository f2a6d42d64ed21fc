#pragma once

#include <QMainWindow>
#include <QPointer>

class QSettings;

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

  // Puts the window where the user left it last time (size, position, maximised), as kept in
  // `settings`, and keeps it there again when the window closes or the app quits. A screen that is
  // gone since then is the window system's to handle: Qt moves the window onto one that is there.
  void keepPlacementIn(QSettings *settings);
  // Shows the window in front, also when it was minimised, as a second start asks, and asks the
  // desktop for the keyboard with the token that start was given (none: the plain request).
  void bringToFront(const QString &activationToken = QString());

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  void savePlacement();

  QPointer<QSettings> placement_;
};

} // namespace norvale
