#include "desk/state/desk_preferences.h"

#include "platform/kept_geometry.h"

namespace norvale {

namespace {

const QString kNotifyNewTickets = QStringLiteral("notifications/newTickets");
const QString kSidebarVisible = QStringLiteral("desk/sidebarVisible");
const QString kDetailWidth = QStringLiteral("desk/detailWidth");
const QString kInboxColumnWidths = QStringLiteral("desk/inboxColumnWidths");
// Beside the widths and written the same way: "key=shown,key=hidden".
const QString kInboxColumnsShown = QStringLiteral("desk/inboxColumnsShown");
const QString kShown = QStringLiteral("shown");
const QString kHidden = QStringLiteral("hidden");
// More than any inbox has columns; a longer value was not written by us.
constexpr int kMostColumns = 32;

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
  if (!isNumber || !isPlausibleKeptWidth(width)) {
    return std::nullopt;
  }
  return width;
}

void DeskPreferences::setDetailWidth(int width) {
  write(kDetailWidth, width);
}

// Kept as one line of text, "key=width,key=width", in key order: the same widths are the same text.
QHash<QString, int> DeskPreferences::inboxColumnWidths() const {
  QHash<QString, int> widths;
  const QString text = read(kInboxColumnWidths, QString()).toString();
  const QStringList pairs = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (pairs.size() > kMostColumns) {
    return widths;
  }
  for (const QString &pair : pairs) {
    const QStringList parts = pair.split(QLatin1Char('='));
    bool isNumber = false;
    const int width = parts.size() == 2 ? parts[1].toInt(&isNumber) : 0;
    // A hand-edited or damaged entry is no choice at all; the others still count.
    if (isNumber && isPlausibleKeptWidth(width) && !parts[0].isEmpty()) {
      widths.insert(parts[0], width);
    }
  }
  return widths;
}

void DeskPreferences::setInboxColumnWidths(const QHash<QString, int> &widths) {
  QStringList keys = widths.keys();
  keys.sort();
  QStringList pairs;
  for (const QString &key : std::as_const(keys)) {
    pairs.append(key + QLatin1Char('=') + QString::number(widths.value(key)));
  }
  write(kInboxColumnWidths, pairs.join(QLatin1Char(',')));
}

QHash<QString, bool> DeskPreferences::inboxColumnChoices() const {
  QHash<QString, bool> choices;
  // A file of an older version has no such entry: every column is left to the inbox.
  const QString text = read(kInboxColumnsShown, QString()).toString();
  const QStringList pairs = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (pairs.size() > kMostColumns) {
    return choices;
  }
  for (const QString &pair : pairs) {
    const QStringList parts = pair.split(QLatin1Char('='));
    // A hand-edited or damaged entry is no choice at all; the others still count.
    if (parts.size() == 2 && !parts[0].isEmpty() && (parts[1] == kShown || parts[1] == kHidden)) {
      choices.insert(parts[0], parts[1] == kShown);
    }
  }
  return choices;
}

void DeskPreferences::setInboxColumnChoices(const QHash<QString, bool> &choices) {
  QStringList keys = choices.keys();
  keys.sort();
  QStringList pairs;
  for (const QString &key : std::as_const(keys)) {
    pairs.append(key + QLatin1Char('=') + (choices.value(key) ? kShown : kHidden));
  }
  write(kInboxColumnsShown, pairs.join(QLatin1Char(',')));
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
