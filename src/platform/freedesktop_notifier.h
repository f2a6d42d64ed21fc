#pragma once

#include "platform/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QList>

#include <optional>
#include <utility>

namespace norvale {

// Notifications through org.freedesktop.Notifications. Every call is asynchronous, so a slow or
// missing service never holds up the app; a failed call is dropped. The service is asked for its
// capabilities before the first notification, and again whenever another program takes the name
// (after a failure, too, since a service can start later): one that reads markup in the body gets
// the body escaped, so it shows as written. Each notification goes to the very program that
// answered (its unique name), so a service that replaced it between the answer and the notification
// never gets a body escaped for another: that notification fails, and waits for the newcomer's
// answer instead.
class FreedesktopNotifier : public DesktopNotifier {
  Q_OBJECT

public:
  static QString serviceName() { return QStringLiteral("org.freedesktop.Notifications"); }

  explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QObject *parent = nullptr);

  void show(const QString &tag, const DesktopNotification &notification) override;
  void withdraw(const QString &tag) override;

private Q_SLOTS:
  void onActivationToken(uint id, const QString &token);
  void onActionInvoked(uint id, const QString &actionKey);
  void onClosed(uint id, uint reason);

private:
  void onOwnerChanged();
  void askCapabilities();
  void send(const QString &tag, const DesktopNotification &notification);
  std::optional<QString> tagOf(uint id) const;

  QDBusConnection bus_;
  QDBusServiceWatcher *watcher_;
  enum class Service { unknown, asking, ready } service_ = Service::unknown;
  // Counts the changes of the name's owner, so that an answer of an owner since replaced is not used.
  quint64 generation_ = 0;
  // The unique name of the program that answered, and whether it reads markup in the body.
  QString owner_;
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
  // The desktop's activation token for a notification, sent just before its action.
  QHash<uint, QString> tokens_;
};

} // namespace norvale
