#include "desk/state/format.h"

#include "desk/state/timestamps.h"

#include <QLocale>

namespace norvale {

QString ageText(const google::protobuf::Timestamp &time, const QDateTime &now) {
  if (time.seconds() == 0) {
    return {};
  }
  const qint64 elapsed = now.toMSecsSinceEpoch() * 1'000 - timestampMicros(time);
  const qint64 minutes = elapsed / 60'000'000;
  if (elapsed < 0 || minutes < 1) {
    return QStringLiteral("now");
  }
  const qint64 hours = elapsed / 3'600'000'000;
  if (hours < 1) {
    return QStringLiteral("%1 min").arg(minutes);
  }
  const qint64 days = elapsed / 86'400'000'000;
  if (days >= 1) {
    return QStringLiteral("%1 d").arg(days);
  }
  return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes % 60);
}

QString dateTimeText(const google::protobuf::Timestamp &time) {
  if (time.seconds() == 0) {
    return {};
  }
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(timestampMicros(time) / 1'000).toLocalTime();
  static const QLocale english(QLocale::English, QLocale::UnitedStates);
  return english.toString(local, QStringLiteral("d MMM yyyy HH:mm"));
}

} // namespace norvale
