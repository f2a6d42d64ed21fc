#pragma once

#include "platform/clock.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

namespace norvale {

// Paces the desktop announcements of tickets so that a burst does not bury the desktop: while
// tickets come slowly each is announced alone; more than kMaxAlone within kWindow are merged into
// one summary that counts every ticket of the window and takes the place of those announced alone.
class AnnouncementPacer {
public:
  static constexpr int kMaxAlone = 3;
  static constexpr Clock::Duration kWindow = std::chrono::seconds(10);

  struct Step {
    // False: announce the ticket alone. True: show the summary of `count` tickets instead.
    bool summary = false;
    int count = 1;
    // The tags of announcements shown alone that the summary replaces.
    QStringList withdraw;
  };

  explicit AnnouncementPacer(std::shared_ptr<Clock> clock);

  // The step for one more ticket to announce, shown alone under `tag` if the step says so.
  Step next(const QString &tag);

private:
  struct Announced {
    Clock::Duration at;
    QString tag;
    bool alone;
  };

  std::shared_ptr<Clock> clock_;
  // The announcements of the last kWindow, oldest first.
  std::deque<Announced> recent_;
};

} // namespace norvale
