#include "desk/state/announcement_pacer.h"

#include <algorithm>

namespace norvale {

AnnouncementPacer::AnnouncementPacer(std::shared_ptr<Clock> clock, std::function<void(int)> showSummary)
    : clock_(std::move(clock)), showSummary_(std::move(showSummary)) {}

bool AnnouncementPacer::next() {
  const Clock::Duration now = clock_->now();
  const bool quiet = static_cast<int>(recent_.size()) < kMaxAlone || now - recent_.front() >= kWindow;
  recent_.push_back(now);
  if (static_cast<int>(recent_.size()) > kMaxAlone) {
    recent_.pop_front();
  }
  // A count still to show keeps the burst going: its summary is about to count this one too.
  if (quiet && (!burst_ || burst_->count == burst_->shown)) {
    burst_.reset();
    return true;
  }
  if (!burst_) {
    // The window holds this ticket and the kMaxAlone before it.
    burst_.emplace();
    burst_->count = kMaxAlone;
    burst_->firstUnshown = now;
  }
  Burst &burst = *burst_;
  if (burst.count == burst.shown) {
    burst.firstUnshown = now;
  }
  ++burst.count;
  burst.lastTicket = now;
  schedule();
  return false;
}

void AnnouncementPacer::reset() {
  recent_.clear();
  burst_.reset();
  timer_.reset();
}

Clock::Duration AnnouncementPacer::due(const Burst &burst) const {
  const Clock::Duration gathered = burst.firstUnshown + kGather;
  if (!burst.lastShown) {
    return gathered;
  }
  const Clock::Duration paced = *burst.lastShown + burst.interval;
  const Clock::Duration over = std::max(burst.lastTicket + kWindow, *burst.lastShown + kSummaryInterval);
  return std::max(gathered, std::min(paced, over));
}

// One timer at a time: a due time only moves later as tickets come, so a timer started earlier
// finds out when it fires whether it is time yet, instead of being started again for every ticket.
void AnnouncementPacer::schedule() {
  if (!timer_ && burst_ && burst_->count > burst_->shown) {
    timer_ = clock_->startTimer(due(*burst_) - clock_->now(), [this] { onDue(); });
  }
}

void AnnouncementPacer::onDue() {
  timer_.reset();
  if (!burst_) {
    return;
  }
  Burst &burst = *burst_;
  const Clock::Duration now = clock_->now();
  if (now >= due(burst)) {
    if (burst.lastShown) {
      burst.interval = std::min(burst.interval * 2, kMaxSummaryInterval);
    }
    burst.lastShown = now;
    burst.shown = burst.count;
    showSummary_(burst.count);
  }
  schedule();
}

} // namespace norvale
