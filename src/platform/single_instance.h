#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace norvale {

// One running app per user session. The first start claims the app's name on the session bus and
// serves activations from then on; a later start hands its arguments to the first one and learns
// that it should end. The name is the bus's to keep, so it is freed when the first start ends, even
// when it crashes, and two starts at the same moment cannot both win.
//
// Without a session bus nothing can be coordinated, and every start counts as the first: better two
// windows than none. On macOS the system activates the running app itself.
class SingleInstance : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.morvel.norvale.Instance")

public:
  enum class Role { first, handedOver };

  static QString objectPath() { return QStringLiteral("/com/morvel/norvale/Instance"); }

  explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
  ~SingleInstance() override;

  // Claims the name, or hands `arguments` and the desktop's `activationToken` of this start (see
  // window_activation.h) to the start that holds it. A start that cannot reach the holder (it is
  // ending, or hangs) goes on as the first rather than leave the user without a window.
  Role claim(const QStringList &arguments, const QString &activationToken = QString());
  // Lets the name go, for a start that hands the app to another process before it ends.
  void release();

Q_SIGNALS:
  // A later start asked for the app, with its arguments (the program name left out) and the token
  // with which the window may take the keyboard (empty when it had none).
  void activated(const QStringList &arguments, const QString &activationToken);

public Q_SLOTS:
  // The bus method that later starts call; `platformData` holds "activation-token" when the start
  // had one, as in the desktop's own application interface.
  Q_SCRIPTABLE void Activate(const QStringList &arguments, const QVariantMap &platformData);
  // The same without platform data, as an earlier build's second start calls it.
  Q_SCRIPTABLE void Activate(const QStringList &arguments);

private:
  QDBusConnection bus_;
  bool registered_ = false;
};

} // namespace norvale
