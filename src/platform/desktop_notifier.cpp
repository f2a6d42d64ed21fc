#include "platform/desktop_notifier.h"

#include "platform/freedesktop_notifier.h"

namespace norvale {

#if defined(Q_OS_MACOS)
namespace {

// Where the desktop has no notifications the app knows of yet (the macOS layer is to follow).
class SilentNotifier final : public DesktopNotifier {
public:
  void show(const QString &, const DesktopNotification &) override {}
  void withdraw(const QString &) override {}
};

} // namespace
#endif

std::unique_ptr<DesktopNotifier> DesktopNotifier::forThisSystem() {
#if defined(Q_OS_MACOS)
  return std::make_unique<SilentNotifier>();
#else
  return std::make_unique<FreedesktopNotifier>();
#endif
}

} // namespace norvale
