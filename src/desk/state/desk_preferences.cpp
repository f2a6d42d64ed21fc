#include "desk/state/desk_preferences.h"

namespace norvale {

namespace {

const QString kNotifyNewTickets = QStringLiteral("notifications/newTickets");
const QString kSidebarVisible = QStringLiteral("desk/sidebarVisible");
const QString kDetailWidth = QStringLiteral("desk/detailWidth");

} // namespace

DeskPreferences::DeskPreferences(std::unique_ptr<QSettings> settings, QObject *parent)
    : QObject(parent), settings_(std::move(settings)) {}

bool DeskPreferences::notifyNewTickets() const {
  return read(kNotifyNewTickets, true).toBool();
}

void DeskPreferences::setNotifyNewTickets(bool notify) {
  write(kNotifyNewTickets, notify);
}

bool DeskPreferences::sidebarVisible() const {
  return read(kSidebarVisible, true).toBool();
}

void DeskPreferences::setSidebarVisible(bool visible) {
  write(kSidebarVisible, visible);
}

std::optional<int> DeskPreferences::detailWidth() const {
  bool isNumber = false;
  const int width = read(kDetailWidth, QVariant()).toInt(&isNumber);
  // A hand-edited or damaged value is no choice at all.
  if (!isNumber || width <= 0) {
    return std::nullopt;
  }
  return width;
}

void DeskPreferences::setDetailWidth(int width) {
  write(kDetailWidth, width);
}

QVariant DeskPreferences::read(const QString &key, const QVariant &fallback) const {
  return settings_ ? settings_->value(key, fallback) : kept_.value(key, fallback);
}

void DeskPreferences::write(const QString &key, const QVariant &value) {
  // Compared as text: that is how the file holds every value.
  const QVariant held = read(key, QVariant());
  if (held.isValid() && held.toString() == value.toString()) {
    return;
  }
  if (settings_) {
    settings_->setValue(key, value);
    settings_->sync();
  } else {
    kept_.insert(key, value);
  }
  Q_EMIT changed();
}

} // namespace norvale
