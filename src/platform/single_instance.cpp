/*
 * Decides over the session bus whether this start is the running app or passes its arguments to
 * one that is. claim exports the object, then tries to take the name; if another process holds it,
 * claim withdraws the object and calls Activate there. In the holder, that call comes out as the
 * activated signal. Wherever the bus or the holder fails, the start goes on as the first.
 */
#include "platform/single_instance.h"

#include "platform/desktop_app.h"
#include "platform/platform_log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace norvale {

namespace {

// A running app answers at once; a longer wait means it is stuck or ending.
constexpr int kHandOverTimeoutMs = 5000;
// claim stores the token under this key and Activate looks it up, so both sides must agree on it.
const QString kActivationTokenKey = QStringLiteral("activation-token");

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QObject *parent)
    : QObject(parent), bus_(std::move(bus)) {}

SingleInstance::~SingleInstance() {
  release();
}

void SingleInstance::release() {
  // The flag is set only when the name was won, so a start that fell back to running alone has
  // nothing to undo, and a second call does nothing.
  if (registered_) {
    bus_.unregisterObject(objectPath());
    bus_.unregisterService(desktopAppId());
    registered_ = false;
  }
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments, const QString &activationToken) {
#if defined(Q_OS_MACOS)
  Q_UNUSED(arguments);
  Q_UNUSED(activationToken);
  return Role::first;
#else
  if (!bus_.isConnected() || !bus_.interface()) {
    qCInfo(platformLog) << "no session bus: this start runs on its own";
    return Role::first;
  }
  // The object first, so that a start that sees the name taken can always call it.
  if (!bus_.registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots)) {
    qCWarning(platformLog) << "cannot serve activations:" << bus_.lastError().message();
    return Role::first;
  }
  // Without queueing, a taken name is reported at once, and this start cannot inherit it later
  // after handing over.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed =
      bus_.interface()->registerService(desktopAppId(), QDBusConnectionInterface::DontQueueService,
                                        QDBusConnectionInterface::DontAllowReplacement);
  if (claimed.isValid() && claimed.value() == QDBusConnectionInterface::ServiceRegistered) {
    registered_ = true;
    return Role::first;
  }
  // The name was not won, so the object exported above must not stay behind on this connection.
  bus_.unregisterObject(objectPath());

  QDBusMessage activate = QDBusMessage::createMethodCall(desktopAppId(), objectPath(),
                                                         QStringLiteral("com.morvel.norvale.Instance"),
                                                         QStringLiteral("Activate"));
  QVariantMap platformData;
  if (!activationToken.isEmpty()) {
    platformData.insert(kActivationTokenKey, activationToken);
  }
  activate << arguments << platformData;
  // Blocks the calling thread until the holder answers or the timeout passes; an error reply
  // counts as no handover.
  const QDBusMessage reply = bus_.call(activate, QDBus::Block, kHandOverTimeoutMs);
  if (reply.type() == QDBusMessage::ReplyMessage) {
    return Role::handedOver;
  }
  qCWarning(platformLog) << "the running app did not answer; this start runs on its own:"
                         << reply.errorMessage();
  return Role::first;
#endif
}

// A map without the key yields an empty token, the same as the overload without platform data.
void SingleInstance::Activate(const QStringList &arguments, const QVariantMap &platformData) {
  // Checked where it is used, like anything another process sends.
  Q_EMIT activated(arguments, platformData.value(kActivationTokenKey).toString());
}

void SingleInstance::Activate(const QStringList &arguments) {
  Q_EMIT activated(arguments, QString());
}

} // namespace norvale
