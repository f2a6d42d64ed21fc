#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <vector>

namespace norvale::test {

// A notification service of the test's own on the session bus (org.freedesktop.Notifications, on a
// connection of its own, so that the app's calls really cross the bus). It records every call,
// keeps what is on screen, and sends ActionInvoked when the test "clicks" a notification.
class NotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
  struct Notified {
    uint id = 0;
    uint replacesId = 0;
    QString appName, appIcon, summary, body;
    QStringList actions;
    QVariantMap hints;
  };

  explicit NotificationService(QStringList capabilities = {QStringLiteral("actions"),
                                                           QStringLiteral("body")});
  ~NotificationService() override;

  // False when the name could not be taken (another service holds it).
  bool registered() const { return registered_; }

  const std::vector<Notified> &notified() const { return notified_; }
  const std::vector<uint> &closed() const { return closed_; }
  // What is on screen now, by id.
  const std::map<uint, Notified> &shown() const { return shown_; }

  // The user clicks the notification: the "default" action, as servers send it, after the
  // notification's activation token when there is one (as servers of specification 1.2 do).
  void click(uint id, const QString &activationToken = QString());

public Q_SLOTS:
  uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
              const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
  void CloseNotification(uint id);
  QStringList GetCapabilities();
  QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

Q_SIGNALS:
  void notifiedChanged();

private:
  // A connection of each service's own, so that a second service replaces the first on the bus.
  QString connectionName_;
  QDBusConnection bus_;
  QStringList capabilities_;
  bool registered_ = false;
  uint nextId_ = 1;
  std::vector<Notified> notified_;
  std::vector<uint> closed_;
  std::map<uint, Notified> shown_;
};

} // namespace norvale::test
