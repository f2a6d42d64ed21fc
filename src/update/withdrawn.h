#pragma once

#include <QString>
#include <QtGlobal>

namespace norvale {

// A build taken out of use.
struct Withdrawn {
  qint64 build = 0;
  // Shown on the blocking screen; may be empty.
  QString reason;

  bool operator==(const Withdrawn &) const = default;
};

} // namespace norvale
