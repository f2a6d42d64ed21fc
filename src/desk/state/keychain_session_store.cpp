#include "desk/state/keychain_session_store.h"

#include "desk/state/desk_state_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace norvale {

namespace {

// A JSON string literal with Qt's escaping (the one-element array is the cheapest way to get it).
QString jsonString(const QString &text) {
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

KeychainSessionStore::KeychainSessionStore() : useRegistered_(true) {}

KeychainSessionStore::KeychainSessionStore(std::shared_ptr<SecureStore> store) : store_(std::move(store)) {}

KeychainSessionStore::KeychainSessionStore(std::shared_ptr<QSettings> notes)
    : useRegistered_(true), notes_(std::move(notes)) {}

void KeychainSessionStore::note(bool saved) const {
  if (notes_) {
    notes_->setValue(QLatin1String(kSavedNoteKey), saved);
    notes_->sync();
  }
}

std::shared_ptr<SecureStore> KeychainSessionStore::store() const {
  // Looked up on every use, so the runner may register the platform store after we were made.
  return useRegistered_ ? SecureStore::registered() : store_;
}

QString KeychainSessionStore::encode(const SavedSession &session) {
  // Written by hand because QJsonObject orders members by name, and the stored form fixes the order.
  return QStringLiteral("{\"username\":") + jsonString(session.username) + QStringLiteral(",\"token\":") +
         jsonString(session.token) + QStringLiteral(",\"identity\":") +
         (session.identity ? QStringLiteral("true") : QStringLiteral("false")) +
         QStringLiteral(",\"signInName\":") + jsonString(session.signInName) + QLatin1Char('}');
}

std::optional<SavedSession> KeychainSessionStore::decode(const QString &text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    return std::nullopt;
  }
  const QJsonObject object = document.object();
  const QJsonValue username = object.value(QLatin1String("username"));
  const QJsonValue token = object.value(QLatin1String("token"));
  if (!username.isString() || !token.isString()) {
    return std::nullopt;
  }
  const QJsonValue identity = object.value(QLatin1String("identity"));
  // Older records have no sign-in name; one that is not a string is read as none as well.
  const QJsonValue signInName = object.value(QLatin1String("signInName"));
  return SavedSession{username.toString(), token.toString(), identity.isBool() && identity.toBool(),
                      signInName.isString() ? signInName.toString() : QString()};
}

QCoro::Task<std::optional<SavedSession>> KeychainSessionStore::read() {
  const std::shared_ptr<SecureStore> secure = store();
  if (!secure) {
    co_return std::nullopt;
  }
  if (notes_) {
    const QVariant saved = notes_->value(QLatin1String(kSavedNoteKey));
    if (saved.isValid() && !saved.toBool()) {
      co_return std::nullopt;
    }
  }
  try {
    const QString key = QString::fromLatin1(kKey);
    const std::optional<QString> text = co_await secure->read(key);
    // The secure store has answered: from now on its answer is noted (an unreadable entry counts
    // as saved, since it is left where it is).
    note(text.has_value());
    co_return text ? decode(*text) : std::nullopt;
  } catch (...) {
    warnSwallowed("Reading the saved session", std::current_exception());
  }
  co_return std::nullopt;
}

QCoro::Task<> KeychainSessionStore::write(SavedSession session) {
  const std::shared_ptr<SecureStore> secure = store();
  if (!secure) {
    co_return;
  }
  try {
    const QString key = QString::fromLatin1(kKey);
    const QString text = encode(session);
    note(true);
    co_await secure->write(key, text);
  } catch (...) {
    // The caller carries on as if it had been written: the session just won't survive a relaunch.
    warnSwallowed("Saving the session", std::current_exception());
  }
}

QCoro::Task<> KeychainSessionStore::clear() {
  const std::shared_ptr<SecureStore> secure = store();
  if (!secure) {
    co_return;
  }
  try {
    const QString key = QString::fromLatin1(kKey);
    co_await secure->remove(key);
    note(false);
  } catch (...) {
    // Nothing to do: a store that cannot delete cannot be asked again with more success.
    warnSwallowed("Deleting the saved session", std::current_exception());
  }
}

} // namespace norvale
