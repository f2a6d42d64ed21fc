#pragma once

#include "platform/clock.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace norvale {

// Paces the desktop announcements of tickets so that a burst never buries the desktop, however
// fast tickets come:
// - a ticket is announced alone while at most kMaxAlone tickets, itself included, came within
//   kWindow;
// - a ticket beyond that starts a burst, or joins the one going on. A burst is announced by one
//   summary that counts the tickets of the window it began in and every ticket of it since. What was
//   announced alone stays: nothing already on screen is taken back, so no announcement disappears a
//   moment after it appeared.
// - the summary is shown kGather after the burst began, so that tickets that arrive together are
//   announced once. A higher count replaces it no sooner than kSummaryInterval after the last show,
//   the spacing doubling with each show while tickets keep coming (up to kMaxSummaryInterval), so
//   that a long storm makes a handful of announcements rather than one per ticket, at any rate.
//   Tickets that come after a pause are gathered for kGather like the first ones.
// - a burst is over once kWindow has passed without a ticket (the window then holds none of it):
//   its last count is shown then, if the spacing has not shown it before. A shorter quiet would not
//   do: in a storm of a ticket a second, every gap would look like the end and bring a show.
// After that the next ticket is announced alone.
class AnnouncementPacer {
public:
  static constexpr int kMaxAlone = 3;
  static constexpr Clock::Duration kWindow = std::chrono::seconds(10);
  static constexpr Clock::Duration kGather = std::chrono::seconds(1);
  static constexpr Clock::Duration kSummaryInterval = std::chrono::seconds(3);
  static constexpr Clock::Duration kMaxSummaryInterval = std::chrono::minutes(5);

  // `showSummary` shows the summary with the count of its burst, replacing the one shown before; it
  // is called from the clock's timers.
  AnnouncementPacer(std::shared_ptr<Clock> clock, std::function<void(int count)> showSummary);

  // One more ticket to announce: true when it is to be announced alone now, false when the
  // summary counts it.
  bool next();
  // Forgets the tickets so far and the summary still to show (what comes next starts afresh).
  void reset();

private:
  struct Burst {
    int count = 0;
    int shown = 0;
    Clock::Duration firstUnshown{};
    Clock::Duration lastTicket{};
    std::optional<Clock::Duration> lastShown;
    // The spacing of the next show after lastShown while tickets keep coming.
    Clock::Duration interval = kSummaryInterval;
  };

  Clock::Duration due(const Burst &burst) const;
  void schedule();
  void onDue();

  std::shared_ptr<Clock> clock_;
  std::function<void(int)> showSummary_;
  // When the last kMaxAlone tickets came, oldest first: all that the window's count needs.
  std::deque<Clock::Duration> recent_;
  std::optional<Burst> burst_;
  std::unique_ptr<ClockTimer> timer_;
};

} // namespace norvale
