#pragma once

#include "demo_desk.h"
#include "desk/state/desk_store.h"
#include "event_loop.h"
#include "fake_desk_api.h"

#include <cstdlib>

// Fills a store with a whole desk through the fake desk API, as a reload that the service answers
// with every ticket: the search stays local, as with the demo desk.
namespace norvale::bench {

inline void loadWholeDesk(DeskStore &store, test::FakeDeskApi &api,
                          const std::vector<morvel::care::v1::Group> &groups,
                          const morvel::care::v1::DeskListTicketsResponse &page) {
  store.reload();
  api.pending("listGroups")->reply(groups);
  test::drainEvents();
  api.pending("listTickets")->reply(page);
  test::drainEvents();
  if (int(store.tickets().size()) != page.tickets_size())
    std::abort();
}

// The demo desk's tickets as one page that holds them all.
inline morvel::care::v1::DeskListTicketsResponse wholePage(const deskd::DemoDesk &demo) {
  morvel::care::v1::DeskListTicketsResponse page;
  for (const morvel::care::v1::Ticket &ticket : demo.tickets)
    *page.add_tickets() = ticket;
  page.set_total(int(demo.tickets.size()));
  return page;
}

} // namespace norvale::bench
