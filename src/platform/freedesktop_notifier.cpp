#include "platform/freedesktop_notifier.h"

#include "platform/desktop_app.h"
#include "platform/outside_text.h"
#include "platform/platform_log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace norvale {

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action every server runs when the notification itself is clicked.
const QString kDefaultAction = QStringLiteral("default");

QDBusMessage call(const QString &method, const QString &to = FreedesktopNotifier::serviceName()) {
  return QDBusMessage::createMethodCall(to, kPath, kInterface, method);
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject *parent)
    : DesktopNotifier(parent), bus_(std::move(bus)),
      watcher_(new QDBusServiceWatcher(serviceName(), bus_, QDBusServiceWatcher::WatchForOwnerChange, this)) {
  connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &FreedesktopNotifier::onOwnerChanged);
  // From any sender: the service's unique name changes when it restarts.
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("ActivationToken"), this,
               SLOT(onActivationToken(uint, QString)));
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(onActionInvoked(uint, QString)));
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(onClosed(uint, uint)));
}

void FreedesktopNotifier::show(const QString &tag, const DesktopNotification &notification) {
  if (service_ == Service::ready) {
    send(tag, notification);
    return;
  }
  waiting_.removeIf([&tag](const auto &entry) { return entry.first == tag; });
  waiting_.append({tag, notification});
  if (service_ == Service::unknown) {
    askCapabilities();
  }
}

void FreedesktopNotifier::withdraw(const QString &tag) {
  waiting_.removeIf([&tag](const auto &entry) { return entry.first == tag; });
  if (inFlight_.contains(tag)) {
    inFlight_[tag].withdrawn = true;
    inFlight_[tag].next.reset();
    return;
  }
  const auto id = ids_.find(tag);
  if (id == ids_.end()) {
    return;
  }
  QDBusMessage close = call(QStringLiteral("CloseNotification"), owner_.isEmpty() ? serviceName() : owner_);
  close << id.value();
  bus_.asyncCall(close);
  targets_.remove(id.value());
  tokens_.remove(id.value());
  ids_.erase(id);
}

void FreedesktopNotifier::onOwnerChanged() {
  ++generation_;
  // What the old program showed went with it, and its ids mean nothing to the next one.
  ids_.clear();
  targets_.clear();
  tokens_.clear();
  owner_.clear();
  if (service_ == Service::ready) {
    service_ = Service::unknown;
  }
  // While asking, the answer that comes is of the old owner: it is asked again then.
}

void FreedesktopNotifier::askCapabilities() {
  if (!bus_.isConnected()) {
    waiting_.clear();
    return;
  }
  service_ = Service::asking;
  auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call(QStringLiteral("GetCapabilities"))), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, asked = generation_](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            const QDBusPendingReply<QStringList> reply = *finished;
            if (asked != generation_) {
              askCapabilities();
              return;
            }
            if (reply.isError()) {
              // No service (or a broken one): these are dropped, and the next notification asks again.
              qCDebug(platformLog) << "no notification service:" << reply.error().message();
              service_ = Service::unknown;
              waiting_.clear();
              return;
            }
            service_ = Service::ready;
            owner_ = reply.reply().service();
            bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
            const auto waiting = std::exchange(waiting_, {});
            for (const auto &[tag, notification] : waiting) {
              send(tag, notification);
            }
          });
}

void FreedesktopNotifier::send(const QString &tag, const DesktopNotification &notification) {
  // One Notify per tag at a time: the next one must name the id the first is given, or the desktop
  // would show both.
  if (inFlight_.contains(tag)) {
    inFlight_[tag].next = notification;
    inFlight_[tag].withdrawn = false;
    return;
  }
  inFlight_.insert(tag, {});

  QDBusMessage notify = call(QStringLiteral("Notify"), owner_);
  const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopAppId()}};
  // The summary is never read as markup; the body only by servers that say so. Cut before it is
  // escaped, so that the cut never lands inside an escape.
  const QString shortBody = shortenedText(notification.body, kMaxBodyCharacters);
  const QString body = bodyMarkup_ ? shortBody.toHtmlEscaped() : shortBody;
  notify << QStringLiteral("Norvale") << ids_.value(tag, 0u) << desktopAppId() << notification.title << body
         << QStringList{kDefaultAction, QStringLiteral("Open")} << hints << qint32(-1);
  auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, tag, notification, sentTo = generation_](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            const QDBusPendingReply<uint> reply = *finished;
            Sending sending = inFlight_.take(tag);
            if (reply.isError() || sentTo != generation_) {
              qCDebug(platformLog) << "a notification was not shown:" << reply.error().message();
              if (service_ == Service::ready && sentTo == generation_) {
                service_ = Service::unknown; // the service may have gone; ask again next time
              }
              if (sentTo != generation_ && !sending.withdrawn) {
                // Its program went meanwhile: the newcomer shows it, escaped as it says.
                show(tag, sending.next.value_or(notification));
              }
              return;
            }
            const uint id = reply.value();
            ids_.insert(tag, id);
            targets_.insert(id, notification.target);
            if (sending.withdrawn) {
              withdraw(tag);
            } else if (sending.next) {
              send(tag, *sending.next);
            }
          });
}

std::optional<QString> FreedesktopNotifier::tagOf(uint id) const {
  for (auto it = ids_.cbegin(); it != ids_.cend(); ++it) {
    if (it.value() == id) {
      return it.key();
    }
  }
  return std::nullopt;
}

void FreedesktopNotifier::onActivationToken(uint id, const QString &token) {
  if (targets_.contains(id)) {
    tokens_.insert(id, token);
  }
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString &) {
  const auto target = targets_.find(id);
  if (target != targets_.end()) {
    Q_EMIT activated(target.value(), tokens_.take(id));
  }
}

void FreedesktopNotifier::onClosed(uint id, uint) {
  if (const std::optional<QString> tag = tagOf(id); tag && !inFlight_.contains(*tag)) {
    ids_.remove(*tag);
  }
  targets_.remove(id);
  tokens_.remove(id);
}

} // namespace norvale
