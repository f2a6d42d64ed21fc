#pragma once

// A desk store over the fake desk API with one ticket selected, shown in a kit window, for the tests
// of the action bar and its sheets. Reads (groups, tickets, the detail) are answered at once from
// the fixture's data; changes stay pending until the test settles them.

#include "desk/state/desk_store.h"
#include "event_loop.h"
#include "fake_desk_api.h"
#include "kit/morvel_app.h"
#include "kit/morvel_layer.h"
#include "kit/morvel_sheet.h"
#include "task_helpers.h"

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace norvale::test {

inline morvel::care::v1::Ticket makeTicket(const QString &id, morvel::care::v1::TicketState state,
                                           const QString &group = {}, const QString &assignee = {},
                                           const QString &resolution = {}) {
  morvel::care::v1::Ticket ticket;
  ticket.set_id(id.toStdString());
  ticket.set_state(state);
  ticket.set_group(group.toStdString());
  ticket.set_assignee(assignee.toStdString());
  ticket.set_resolution(resolution.toStdString());
  ticket.set_subject("Picture freezes on channel 12");
  ticket.set_version(3);
  return ticket;
}

inline morvel::care::v1::Group makeGroup(const QString &id, const QString &name) {
  morvel::care::v1::Group group;
  group.set_id(id.toStdString());
  group.set_name(name.toStdString());
  return group;
}

struct ActionFixture {
  // The ticket that the desk holds; getTicket answers with it as it is at the time of the call.
  explicit ActionFixture(
      morvel::care::v1::Ticket ticket = makeTicket(QStringLiteral("T1"),
                                                   morvel::care::v1::TICKET_STATE_IN_PROGRESS),
      std::vector<morvel::care::v1::Group> groupList = {makeGroup("g-field", "Field service"),
                                                        makeGroup("g-core", "Core network")})
      : held(std::move(ticket)), groups(std::move(groupList)) {
    api->onCall = [this](FakeDeskCall &call) { answerRead(call); };
    store = std::make_unique<DeskStore>(api);
    await(store->reload());
    await(store->select(QString::fromStdString(held.id())));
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
  template <typename Sheet> std::shared_ptr<std::optional<std::optional<ActionOutcome>>> open() {
    QPointer<DeskStore> on = store.get();
    return collect(showMorvelSheet<ActionOutcome>(home, [on]() -> QWidget * { return new Sheet(on); }));
  }

  void answerRead(FakeDeskCall &call) {
    if (call.method() == QLatin1String("listGroups")) {
      call.reply(groups);
    } else if (call.method() == QLatin1String("listTickets")) {
      morvel::care::v1::DeskListTicketsResponse list;
      *list.add_tickets() = held;
      list.set_total(1);
      call.reply(list);
    } else if (call.method() == QLatin1String("getTicket")) {
      call.reply(held);
    }
  }

  // The pending change call of `method`; fails the test when there is none.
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
  template <typename Sheet> Sheet *openSheet() const {
    MorvelLayer *top = window->topLayer();
    return top && !top->isClosing() ? top->findChild<Sheet *>() : nullptr;
  }

  morvel::care::v1::Ticket held;
  std::vector<morvel::care::v1::Group> groups;
  std::shared_ptr<FakeDeskApi> api = std::make_shared<FakeDeskApi>();
  std::unique_ptr<DeskStore> store;
  QWidget *home = nullptr;
  std::unique_ptr<MorvelApp> window;
};

// A widget of the tree by its key; fails the test (null) when there is none.
template <typename W = QWidget> W *byKey(const QWidget *root, const QString &key) {
  return root->findChild<W *>(key);
}

} // namespace norvale::test
