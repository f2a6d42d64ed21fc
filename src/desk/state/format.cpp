#include "desk/state/format.h"

#include "desk/state/desk_texts.h"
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
    return desk_texts::ageNow();
  }
  const qint64 hours = elapsed / 3'600'000'000;
  if (hours < 1) {
    return desk_texts::ageMinutes(minutes);
  }
  const qint64 days = elapsed / 86'400'000'000;
  if (days >= 1) {
    return desk_texts::ageDays(days);
  }
  return desk_texts::ageHoursMinutes(hours, minutes % 60);
}

QString dateTimeText(const google::protobuf::Timestamp &time) {
  if (time.seconds() == 0) {
    return {};
  }
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(timestampMicros(time) / 1'000).toLocalTime();
  // English keeps its pattern with English month names whatever the system's formats are; another
  // language writes the date its own way, with its own month names.
  return uiLocale().toString(local, desk_texts::dateTimePattern());
}

} // namespace norvale
