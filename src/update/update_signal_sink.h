#pragma once

#include "update/server_signals.h"

namespace norvale {

// What the channels need of the updater: it takes the update hints of every response. Called on the
// UI thread, any number of times, also with repeated values.
class UpdateSignalSink {
public:
  virtual ~UpdateSignalSink() = default;
  virtual void noteSignals(const ServerSignals &serverSignals) = 0;
};

} // namespace norvale
