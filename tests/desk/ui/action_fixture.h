#pragma once

// A desk store over the fake desk API with one ticket selected, and a kit window to show views and
// sheets in, for the tests of the action bar and its sheets. Changes stay pending until the test
// settles them.

#include "desk_fixture.h"
#include "event_loop.h"
#include "fake_desk_api.h"
#include "kit/morvel_app.h"
#include "kit/morvel_layer.h"
#include "kit/morvel_sheet.h"
#include "task_helpers.h"
#include "widget_lookup.h"

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace norvale::test {

// A ticket as the action tests need it: state, group, person and resolution.
inline morvel::care::v1::Ticket ticketOf(const std::string &id, morvel::care::v1::TicketState state,
                                         const std::string &group = {}, const std::string &assignee = {},
                                         const std::string &resolution = {}) {
  morvel::care::v1::Ticket ticket = makeTicket(id, state, 3);
  ticket.set_group(group);
  ticket.set_assignee(assignee);
  ticket.set_resolution(resolution);
  return ticket;
}

struct ActionFixture : DeskFixture {
  explicit ActionFixture(
      morvel::care::v1::Ticket ticket = ticketOf("T1", morvel::care::v1::TICKET_STATE_IN_PROGRESS),
      std::vector<morvel::care::v1::Group> groups = {makeGroup("g-field", "Field service"),
                                                     makeGroup("g-core", "Core network")})
      : held(std::move(ticket)) {
    load({held}, std::move(groups));
    open(held);
    // Later fetches of the detail (after an overtaken change) read the desk's ticket as it is then.
    api->onCall = [this](FakeDeskCall &call) {
      if (call.method() == QLatin1String("getTicket") &&
          call.request<QString>() == QString::fromStdString(held.id())) {
        call.reply(held);
      }
    };
    home = new QWidget;
    new QVBoxLayout(home);
    window = std::make_unique<MorvelApp>(home);
    window->resize(900, 700);
    window->show();
  }

  // Puts a view into the window.
  template <typename W> W *mount(W *view) {
    home->layout()->addWidget(view);
    view->show();
    return view;
  }

  // Opens a sheet over the window as the bar does; the result records how it closed.
  template <typename Sheet> std::shared_ptr<std::optional<std::optional<ActionOutcome>>> present() {
    QPointer<DeskStore> on = store.get();
    return collect(showMorvelSheet<ActionOutcome>(home, [on]() -> QWidget * { return new Sheet(on); }));
  }

  // The pending change call of `method`, or null when there is none.
  std::shared_ptr<FakeDeskCall> change(const QString &method) const {
    drainEvents();
    return api->pending(method);
  }

  // The desk's ticket after a change was applied: a higher version.
  morvel::care::v1::Ticket changed() {
    held.set_version(held.version() + 1);
    return held;
  }

  // The sheet open over the window, or null.
  template <typename Sheet> Sheet *shownSheet() const {
    MorvelLayer *top = window->topLayer();
    return top && !top->isClosing() ? top->findChild<Sheet *>() : nullptr;
  }

  morvel::care::v1::Ticket held;
  QWidget *home = nullptr;
  std::unique_ptr<MorvelApp> window;
};

} // namespace norvale::test
