#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace norvale {

// One desktop notification. Every text is plain: the notifier never lets the desktop read markup
// in it.
struct DesktopNotification {
  QString title;
  QString body;
  // What activating the notification asks the app to open (handed back by activated()).
  QString target;
};

// The desktop's notifications, for the app's announcements. Each notification has a tag of the
// app's choosing: showing a tag again replaces what the tag shows, and withdrawing it takes it off
// the screen. Without a notification service on the desktop nothing shows, and nothing fails.
class DesktopNotifier : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // The notifier of this system: org.freedesktop.Notifications on the session bus on Linux.
  static std::unique_ptr<DesktopNotifier> forThisSystem();

  virtual void show(const QString &tag, const DesktopNotification &notification) = 0;
  virtual void withdraw(const QString &tag) = 0;

  // The longest body a notification shows (a subject and a line beside it); a longer one is cut on
  // whole characters, ending in "…".
  static constexpr qsizetype kMaxBodyCharacters = 400;

Q_SIGNALS:
  // The user activated a notification; `target` is the one it was shown with. `activationToken` is
  // the desktop's leave to give the app's window the keyboard (empty when the desktop gave none).
  void activated(const QString &target, const QString &activationToken);
};

} // namespace norvale
