#include "desk/state/announcement_pacer.h"

namespace norvale {

AnnouncementPacer::AnnouncementPacer(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

AnnouncementPacer::Step AnnouncementPacer::next(const QString &tag) {
  const Clock::Duration now = clock_->now();
  while (!recent_.empty() && now - recent_.front().at >= kWindow) {
    recent_.pop_front();
  }
  Step step;
  step.count = static_cast<int>(recent_.size()) + 1;
  step.summary = step.count > kMaxAlone;
  if (step.summary) {
    for (Announced &announced : recent_) {
      if (announced.alone) {
        step.withdraw << announced.tag;
        announced.alone = false; // withdrawn once, not again by the next summary
      }
    }
  }
  recent_.push_back({now, tag, !step.summary});
  return step;
}

} // namespace norvale
