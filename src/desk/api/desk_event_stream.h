#pragma once

#include "morvel/care/v1/desk.pb.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace norvale {

// The events of one Watch call, delivered on the UI thread one at a time.
class DeskEventStream {
public:
  virtual ~DeskEventStream() = default;

  // The next event; none when the server ended the call normally. Fails with ApiError when the
  // call fails, also after cancel() (code 1). Only one next() may be outstanding at a time.
  virtual QCoro::Task<std::optional<morvel::care::v1::DeskEvent>> next() = 0;

  // Ends the call. Safe at any moment and more than once, also while next() is awaited: that
  // next() then fails with code 1. No event reaches the consumer after the stream is destroyed.
  virtual void cancel() = 0;
};

} // namespace norvale
