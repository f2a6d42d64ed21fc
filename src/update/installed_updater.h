#pragma once

#include "update/update_signal_sink.h"

#include <memory>

namespace norvale {

// The process-wide reference through which channels reach the one installed updater. Calls may be
// started on any thread, so the reference is read under a lock.
class InstalledUpdater {
public:
  static void install(std::shared_ptr<UpdateSignalSink> updater);
  // Clears the reference only when it still names this updater.
  static void uninstall(const UpdateSignalSink *updater);
  // The installed updater, or null.
  static std::shared_ptr<UpdateSignalSink> current();
};

} // namespace norvale
