/*
 * Keeps one shared store for the whole process, null until registerStore sets it; registering
 * again replaces it for later callers.
 */
#include "platform/secure_store.h"

namespace norvale {

namespace {

std::shared_ptr<SecureStore> &registeredStore() {
  static std::shared_ptr<SecureStore> store;
  return store;
}

} // namespace

std::shared_ptr<SecureStore> SecureStore::registered() {
  return registeredStore();
}

void SecureStore::registerStore(std::shared_ptr<SecureStore> store) {
  registeredStore() = std::move(store);
}

} // namespace norvale
