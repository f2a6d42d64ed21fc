/*
 * Converts between clock time points, whole seconds or microseconds since the epoch, and protobuf
 * timestamps. Finer parts are cut off, not rounded.
 */
#pragma once

#include <google/protobuf/timestamp.pb.h>

#include <chrono>
#include <cstdint>

namespace norvale::deskd {

using Clock = std::chrono::system_clock;
using TimePoint = Clock::time_point;

inline std::int64_t toMicros(TimePoint at) {
  return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
}

inline std::int64_t toSeconds(TimePoint at) {
  return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

inline TimePoint fromSeconds(std::int64_t seconds) {
  return TimePoint(std::chrono::seconds(seconds));
}

// Zero stays the unset timestamp.
inline void setMicros(google::protobuf::Timestamp *out, std::int64_t micros) {
  if (micros == 0) {
    out->Clear();
    return;
  }
  // 1500000 microseconds become 1 second and 500000000 nanoseconds.
  out->set_seconds(micros / 1000000);
  out->set_nanos(static_cast<std::int32_t>(micros % 1000000) * 1000);
}

// An unset timestamp gives 0, which setMicros() turns back into an unset one.
inline std::int64_t microsOf(const google::protobuf::Timestamp &at) {
  return at.seconds() * 1000000 + at.nanos() / 1000;
}

} // namespace norvale::deskd
