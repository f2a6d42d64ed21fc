/*
 * Plays the server side of desktop notifications over D-Bus. Calls arrive as slots through the
 * event loop, so a test must keep events running to see them. Notify feeds both a log that only
 * grows and a map of what is on screen; closing or clicking takes entries out of the map alone.
 */
#include "notification_service.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace norvale::test {

namespace {

const QString kName = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// Makes each connection name unique: connectToBus hands back the existing connection when a name
// is reused.
int services = 0;

} // namespace

NotificationService::NotificationService(QStringList capabilities)
    : connectionName_(QStringLiteral("test-notification-service-%1").arg(++services)),
      bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)),
      capabilities_(std::move(capabilities)) {
  // The object is exported before the name is taken, so a client that sees the name can already
  // call it.
  registered_ =
      bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots) && bus_.registerService(kName);
}

NotificationService::~NotificationService() {
  bus_.unregisterService(kName);
  bus_.unregisterObject(kPath);
  QDBusConnection::disconnectFromBus(connectionName_);
}

uint NotificationService::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                 const QString &summary, const QString &body, const QStringList &actions,
                                 const QVariantMap &hints, int) {
  // Ids start at 1, leaving 0 to mean no replacement. Replacing 1 while it is shown keeps 1; once
  // it is closed, the same call gets a new id.
  const uint id = replacesId != 0 && shown_.contains(replacesId) ? replacesId : nextId_++;
  Notified notified{id, replacesId, appName, appIcon, summary, body, actions, hints};
  notified_.push_back(notified);
  shown_[id] = notified;
  Q_EMIT notifiedChanged();
  return id;
}

void NotificationService::CloseNotification(uint id) {
  closed_.push_back(id);
  // An id not on screen is still logged as closed, but sends no signal.
  if (shown_.erase(id) > 0) {
    bus_.send(QDBusMessage::createSignal(kPath, kName, QStringLiteral("NotificationClosed"))
              << id << uint(3));
  }
  Q_EMIT notifiedChanged();
}

QStringList NotificationService::GetCapabilities() {
  return capabilities_;
}

QString NotificationService::GetServerInformation(QString &vendor, QString &version, QString &specVersion) {
  vendor = QStringLiteral("Norvale tests");
  version = QStringLiteral("1");
  specVersion = QStringLiteral("1.2");
  return QStringLiteral("test-notification-service");
}

void NotificationService::click(uint id, const QString &activationToken) {
  // Sent first on the same connection, so the token arrives before the action it belongs to.
  if (!activationToken.isEmpty()) {
    bus_.send(QDBusMessage::createSignal(kPath, kName, QStringLiteral("ActivationToken"))
              << id << activationToken);
  }
  bus_.send(QDBusMessage::createSignal(kPath, kName, QStringLiteral("ActionInvoked"))
            << id << QStringLiteral("default"));
  shown_.erase(id);
  bus_.send(QDBusMessage::createSignal(kPath, kName, QStringLiteral("NotificationClosed")) << id << uint(2));
}

} // namespace norvale::test
