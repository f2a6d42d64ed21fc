#pragma once

#include <QDBusConnection>

#include <memory>

namespace norvale {

// A number on the app's launcher icon. Where the desktop does not listen for it, nothing shows.
class LauncherBadge {
public:
  virtual ~LauncherBadge() = default;

  // The badge of this system: com.canonical.Unity.LauncherEntry on Linux, which the common docks
  // read.
  static std::unique_ptr<LauncherBadge> forThisSystem();

  // Shows `count`, or no badge at all for 0.
  virtual void setCount(int count) = 0;
};

// The Unity launcher entry: a signal on the session bus that any dock may listen to, naming the
// launcher entry it is for. Nobody answers, so nobody has to be there.
class UnityLauncherBadge final : public LauncherBadge {
public:
  static QString interfaceName() { return QStringLiteral("com.canonical.Unity.LauncherEntry"); }

  explicit UnityLauncherBadge(QDBusConnection bus = QDBusConnection::sessionBus());

  void setCount(int count) override;

private:
  QDBusConnection bus_;
  // Signals are sent only when the badge changes.
  int shown_ = 0;
};

} // namespace norvale
