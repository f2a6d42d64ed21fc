#include "app_entry.h"

#include "desk/ui/start/startup_loader.h"
#include "desk/ui/ui_language.h"
#include "platform/secure_store_qtkeychain.h"
#include "rpc/grpc_bridge.h"
#include "update/updater.h"

#include <memory>

namespace norvale {

QWidget *createAppView(QWidget *window) {
  // The language first: every text made from here on is in it.
  static const bool languageChosen = [] {
    UiLanguage::install();
    return true;
  }();
  Q_UNUSED(languageChosen)

  // The updater first, before any channel exists, so every call carries the app header and hands
  // its update hints to it. Its launch check runs in the background; nothing below waits for it.
  if (!Updater::installed()) {
    Updater::install();
  }

  // Loads the CA, makes the identity client, the saved-session store and the session controller,
  // and mounts the app root (or the damaged-copy screen when the CA cannot be loaded).
  return new StartupLoader(AppParts::ofThisBuild(), window);
}

void registerSecureStore() {
  SecureStore::registerStore(std::make_shared<QtKeychainSecureStore>());
}

void finishPendingCalls() {
  settleCalls(std::chrono::seconds(1));
}

} // namespace norvale
