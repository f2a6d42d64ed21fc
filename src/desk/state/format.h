#pragma once

#include <google/protobuf/timestamp.pb.h>

#include <QDateTime>
#include <QString>

namespace norvale {

// The short age of the inbox: "now", "5 min", "2 h 5 min", "3 d"; empty for an unset time (seconds
// 0). A time in the future reads "now".
QString ageText(const google::protobuf::Timestamp &time, const QDateTime &now);

// The full date and time of the detail in local time, "5 Mar 2026 09:07"; empty for an unset time.
QString dateTimeText(const google::protobuf::Timestamp &time);

} // namespace norvale
