#include "app_entry.h"

#include "desk/ui/placeholder_page.h"
#include "platform/secure_store_qtkeychain.h"

#include <memory>

namespace norvale {

QWidget *createAppView(QWidget *window) {
  return new PlaceholderPage(window);
}

void registerSecureStore() {
  SecureStore::registerStore(std::make_shared<QtKeychainSecureStore>());
}

} // namespace norvale
