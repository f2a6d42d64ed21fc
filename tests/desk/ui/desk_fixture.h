#pragma once

#include "desk/state/desk_store.h"
#include "desk/state/ticket_fixtures.h"

#include "event_loop.h"
#include "fake_desk_api.h"
#include "kit/morvel_frame_pacer.h"

#include <memory>
#include <string>
#include <vector>

namespace norvale::test {

// A DeskStore over the fake desk API, with the steps the screen tests take: load a desk, open a
// ticket, answer the calls the screens cause.
struct DeskFixture {
  // The screens refresh on the next turn of the event loop after each change: a test drains the
  // events and reads what a person would see, without waiting for a frame.
  DeskFixture() { MorvelFramePacer::setFrame(Clock::Duration::zero()); }

  std::shared_ptr<FakeDeskApi> api = std::make_shared<FakeDeskApi>();
  std::unique_ptr<DeskStore> store = std::make_unique<DeskStore>(api);

  ~DeskFixture() {
    store.reset();
    drainEvents();
    cancelAllPending();
  }

  static morvel::care::v1::DeskListTicketsResponse page(const std::vector<morvel::care::v1::Ticket> &tickets,
                                                        int total) {
    morvel::care::v1::DeskListTicketsResponse response;
    for (const auto &ticket : tickets)
      *response.add_tickets() = ticket;
    response.set_total(total);
    return response;
  }

  // Runs a reload and answers it; `total` below zero means "all of them".
  void load(const std::vector<morvel::care::v1::Ticket> &tickets,
            std::vector<morvel::care::v1::Group> groups = {}, int total = -1) {
    // filter queries still waiting would take the reload's answer
    while (auto query = api->pending("listTickets"))
      query->fail(ApiError(14, "superseded"));
    drainEvents();
    store->reload();
    api->pending("listGroups")->reply(std::move(groups));
    drainEvents();
    api->pending("listTickets")->reply(page(tickets, total < 0 ? int(tickets.size()) : total));
    drainEvents();
  }

  // Answers the pending detail fetch with `ticket`.
  void answerDetail(const morvel::care::v1::Ticket &ticket) {
    api->pending("getTicket")->reply(ticket);
    drainEvents();
  }

  // Selects a ticket and answers its detail fetch.
  void open(const morvel::care::v1::Ticket &ticket) {
    store->select(QString::fromStdString(ticket.id()));
    answerDetail(ticket);
  }
};

} // namespace norvale::test
