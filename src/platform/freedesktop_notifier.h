#pragma once

#include "platform/desktop_notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>

#include <optional>
#include <utility>

namespace norvale {

// Notifications through org.freedesktop.Notifications. Every call is asynchronous, so a slow or
// missing service never holds up the app; a failed call is dropped. The service is asked for its
// capabilities before the first notification (again after a failure, since a service can start
// later): one that reads markup in the body gets the body escaped, so it shows as written.
class FreedesktopNotifier : public DesktopNotifier {
  Q_OBJECT

public:
  static QString serviceName() { return QStringLiteral("org.freedesktop.Notifications"); }

  explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QObject *parent = nullptr);

  void show(const QString &tag, const DesktopNotification &notification) override;
  void withdraw(const QString &tag) override;

private Q_SLOTS:
  void onActionInvoked(uint id, const QString &actionKey);
  void onClosed(uint id, uint reason);

private:
  void askCapabilities();
  void send(const QString &tag, const DesktopNotification &notification);
  std::optional<QString> tagOf(uint id) const;

  QDBusConnection bus_;
  enum class Service { unknown, asking, ready } service_ = Service::unknown;
  bool bodyMarkup_ = false;
  // Shown while the capabilities were being asked for, in order.
  QList<std::pair<QString, DesktopNotification>> waiting_;
  // A Notify on its way, with what to do once the service has given it an id.
  struct Sending {
    std::optional<DesktopNotification> next;
    bool withdrawn = false;
  };
  QHash<QString, Sending> inFlight_;
  // The service's id and the target of what each tag shows.
  QHash<QString, uint> ids_;
  QHash<uint, QString> targets_;
};

} // namespace norvale
