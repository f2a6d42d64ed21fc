/*
 * Sends the launcher icon's count as a D-Bus signal, or does nothing on macOS. The count last sent
 * is remembered, so repeating it costs no bus traffic.
 */
#include "platform/launcher_badge.h"

#include "platform/desktop_app.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

namespace norvale {

#if defined(Q_OS_MACOS)
namespace {

class NoBadge final : public LauncherBadge {
public:
  void setCount(int) override {}
};

} // namespace
#endif

std::unique_ptr<LauncherBadge> LauncherBadge::forThisSystem() {
#if defined(Q_OS_MACOS)
  return std::make_unique<NoBadge>(); // the dock tile is for the macOS layer to follow
#else
  return std::make_unique<UnityLauncherBadge>();
#endif
}

UnityLauncherBadge::UnityLauncherBadge(QDBusConnection bus) : bus_(std::move(bus)) {}

void UnityLauncherBadge::setCount(int count) {
  count = std::max(count, 0);
  // A negative count has become 0 by now, and shown_ starts at 0: a first call with 0 or -3 sends
  // nothing.
  if (count == shown_) {
    return;
  }
  shown_ = count;
  QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/com/morvel/norvale/LauncherEntry"),
                                                   interfaceName(), QStringLiteral("Update"));
  // The cast makes the count a 64-bit integer on the bus; a plain int would go out as a 32-bit
  // one.
  const QVariantMap properties{{QStringLiteral("count"), qint64(count)},
                               {QStringLiteral("count-visible"), count > 0}};
  update << QStringLiteral("application://%1.desktop").arg(desktopAppId()) << properties;
  bus_.send(update);
}

} // namespace norvale
