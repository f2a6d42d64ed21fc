#pragma once

#include <google/protobuf/timestamp.pb.h>

#include <QtGlobal>

namespace norvale {

// A wire time as microseconds since the Unix epoch; finer digits are dropped, so two times that
// differ only below a microsecond are the same instant to the app.
inline qint64 timestampMicros(const google::protobuf::Timestamp &time) {
  return time.seconds() * 1'000'000 + time.nanos() / 1'000;
}

} // namespace norvale
