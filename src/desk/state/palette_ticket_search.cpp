/*
 * Runs one ticket search at a time as a detached coroutine and publishes its answer through
 * changed(). search() gives up the previous call, records the new text and starts run() with the
 * current generation; run() stores its answer only if that generation still stands. Cancelling
 * saves work, but the generation check is what keeps a late answer out.
 */
#include "desk/state/palette_ticket_search.h"

#include "desk/state/desk_state_log.h"
#include "desk/state/detached.h"

#include <QPointer>

namespace norvale {

PaletteTicketSearch::PaletteTicketSearch(std::shared_ptr<DeskApi> api, QObject *parent)
    : QObject(parent), api_(std::move(api)) {}

PaletteTicketSearch::~PaletteTicketSearch() {
  // Raises the generation, so a run() resumed during destruction finds itself outdated and leaves
  // the members alone.
  giveUp();
}

bool PaletteTicketSearch::isSearched(const QString &text) {
  for (const QChar c : text) {
    if (c.isDigit()) {
      return true;
    }
  }
  return false;
}

void PaletteTicketSearch::giveUp() {
  ++generation_;
  // cancel_ is emptied before cancel() is called, so nothing that call sets off can find the old
  // handle still in place.
  if (const std::shared_ptr<CallCancel> cancel = std::exchange(cancel_, nullptr)) {
    cancel->cancel();
  }
}

void PaletteTicketSearch::search(const QString &text) {
  const QString trimmed = text.trimmed();
  // The same text is asked again only when it is idle without results, as after a failure or an
  // empty answer.
  if (trimmed == text_ && (searching_ || !results_.empty())) {
    return;
  }
  giveUp();
  text_ = trimmed;
  results_.clear();
  searching_ = api_ && isSearched(trimmed);
  if (searching_) {
    cancel_ = std::make_shared<CallCancel>();
    startDetached(run(trimmed, generation_, cancel_));
  }
  Q_EMIT changed();
}

QCoro::Task<> PaletteTicketSearch::run(QString text, int generation, std::shared_ptr<CallCancel> cancel) {
  QPointer<PaletteTicketSearch> self(this);
  // Its own reference keeps the api alive across the wait, even if this object is destroyed
  // meanwhile.
  const std::shared_ptr<DeskApi> api = api_;
  morvel::care::v1::DeskListTicketsRequest request;
  request.set_query(text.toStdString());
  request.set_limit(kLimit);
  morvel::care::v1::DeskListTicketsResponse response;
  bool failed = false;
  try {
    QCoro::Task<morvel::care::v1::DeskListTicketsResponse> listing = api->listTickets(request, cancel);
    response = co_await std::move(listing);
  } catch (...) {
    // A search given up for a newer one fails on purpose; any other failure shows no tickets.
    if (!cancel->cancelled()) {
      warnSwallowed("The palette's ticket search", std::current_exception());
    }
    failed = true;
  }
  // After the wait `this` may be gone, so members are reached only through `self`, and only once
  // this check has passed.
  if (!self || self->generation_ != generation) {
    co_return;
  }
  self->cancel_.reset();
  self->searching_ = false;
  if (!failed) {
    for (morvel::care::v1::Ticket &ticket : *response.mutable_tickets()) {
      // Holds the limit even when the answer brings more tickets than were asked for.
      if (int(self->results_.size()) < kLimit) {
        self->results_.push_back(std::make_shared<const morvel::care::v1::Ticket>(std::move(ticket)));
      }
    }
  }
  Q_EMIT self->changed();
}

} // namespace norvale
