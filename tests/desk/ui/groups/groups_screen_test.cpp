// The group overview counts the loaded tickets per group and state filter and opens the inbox on
// any number, 0 included.
#include "desk/ui/groups/groups_screen.h"

#include "desk/ui/groups/count_cell.h"
#include "desk_fixture.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_label.h"
#include "kit/morvel_theme.h"

#include <QAccessible>
#include <QScrollArea>
#include <QTest>

using namespace norvale;
using namespace morvel::care::v1;
using norvale::test::DeskFixture;
using norvale::test::makeGroup;
using norvale::test::makeTicket;

namespace {

Ticket routed(const std::string &id, TicketState state, const std::string &group) {
  Ticket ticket = makeTicket(id, state);
  ticket.set_group(group);
  return ticket;
}

} // namespace

class GroupsScreenTest : public QObject {
  Q_OBJECT

  std::unique_ptr<DeskFixture> desk;
  std::unique_ptr<GroupsScreen> screen;
  int inboxOpened = 0;

  void makeScreen() {
    screen = std::make_unique<GroupsScreen>(desk->store.get(), [this] { ++inboxOpened; });
    screen->resize(900, 600);
    screen->show();
  }
  CountCell *cell(const QString &name) const {
    auto *found = screen->findChild<CountCell *>(name);
    if (!found)
      qWarning("no %s", qPrintable(name));
    return found;
  }
  // The numbers as shown.
  QStringList counts(const QString &groupId) const {
    QStringList out;
    for (const char *filter : {"open", "waiting", "resolved", "notResolved", "all"})
      out << cell("group-" + groupId + "-" + filter)->text();
    return out;
  }

private Q_SLOTS:
  void init() {
    desk = std::make_unique<DeskFixture>();
    inboxOpened = 0;
  }
  void cleanup() {
    screen.reset();
    desk.reset();
  }

  void beforeTheFirstLoad() {
    makeScreen();
    QCOMPARE(GroupsScreen::rowIds(*desk->store), QStringList{QString()});
    QCOMPARE(screen->findChild<QWidget *>("group-row-")->findChild<MorvelLabel *>()->text(),
             QStringLiteral("Not routed"));
    QCOMPARE(counts(""), (QStringList{"0", "0", "0", "0", "0"}));
    QStringList headers;
    for (const char *key : {"open", "waiting", "resolved", "notResolved", "all"})
      headers << screen->findChild<MorvelLabel *>(QStringLiteral("col-") + key)->text();
    QCOMPARE(headers, (QStringList{"Open", "Waiting", "Resolved", "Not resolved", "All"}));
    auto *loading = screen->findChild<MorvelEmpty *>("groups-loading");
    QVERIFY(loading->isVisibleTo(screen.get()));
    QCOMPARE(loading->message(), QStringLiteral("Loading…"));

    desk->load({});
    QVERIFY(!loading->isVisibleTo(screen.get()));
  }

  void rowsCountsAndColours() {
    desk->load({makeTicket("N1"), makeTicket("N2"), makeTicket("N3", TICKET_STATE_IN_PROGRESS),
                routed("W4", TICKET_STATE_WAITING_FOR_TENANT, "g2"),
                routed("A5", TICKET_STATE_ACKNOWLEDGED, "g2"), routed("X6", TICKET_STATE_UNSPECIFIED, "g2"),
                routed("R7", TICKET_STATE_RESOLVED, "g9"), routed("F8", TICKET_STATE_NOT_RESOLVED, "g8"),
                routed("R9", TICKET_STATE_RESOLVED, "g9")},
               {makeGroup("g1", "Empty team"), makeGroup("g2", "Field team"), makeGroup("g3", "")});
    makeScreen();
    // unrouted first, then the listed groups, then the groups only tickets know of, first met first
    QCOMPARE(GroupsScreen::rowIds(*desk->store), (QStringList{"", "g1", "g2", "g3", "g9", "g8"}));
    QCOMPARE(screen->findChild<QWidget *>("group-row-g3")->findChild<MorvelLabel *>()->text(),
             QStringLiteral("g3"));
    QCOMPARE(screen->findChild<QWidget *>("group-row-g9")->findChild<MorvelLabel *>()->text(),
             QStringLiteral("g9"));

    QCOMPARE(counts(""), (QStringList{"3", "0", "0", "0", "3"}));
    QCOMPARE(counts("g1"), (QStringList{"0", "0", "0", "0", "0"}));
    // "All" also counts the ticket in no known state
    QCOMPARE(counts("g2"), (QStringList{"1", "1", "0", "0", "3"}));
    QCOMPARE(counts("g9"), (QStringList{"0", "0", "2", "0", "2"}));
    QCOMPARE(counts("g8"), (QStringList{"0", "0", "0", "1", "1"}));

    const MorvelPalette &palette = MorvelTheme::of(screen.get());
    QCOMPARE(cell("group--open")->numberColor(), palette.accent);         // open, nobody routed them
    QCOMPARE(cell("group--all")->numberColor(), palette.text);            // only the open column stands out
    QCOMPARE(cell("group-g2-open")->numberColor(), palette.text);         // open, but routed
    QCOMPARE(cell("group-g1-open")->numberColor(), palette.textTertiary); // nothing
    QCOMPARE(cell("group--waiting")->numberColor(), palette.textTertiary);
  }

  void aNumberOpensTheInboxOnItsGroupAndState() {
    desk->load({routed("W1", TICKET_STATE_WAITING_FOR_TENANT, "g2")}, {makeGroup("g2", "Field team")});
    desk->store->setFilters({.tenant = QStringLiteral("net-1"), .text = QStringLiteral("amp")});
    makeScreen();
    QTest::mouseClick(cell("group-g2-waiting"), Qt::LeftButton);
    QCOMPARE(desk->store->groupId(), QStringLiteral("g2"));
    QCOMPARE(desk->store->state(), StateFilter::waiting);
    QCOMPARE(desk->store->tenant(), QString());
    QCOMPARE(desk->store->text(), QString());
    QCOMPARE(inboxOpened, 1);

    // a 0 opens the inbox too, and so do Return and Space on a focused number
    QTest::mouseClick(cell("group-g2-resolved"), Qt::LeftButton);
    QCOMPARE(desk->store->state(), StateFilter::resolved);
    QCOMPARE(inboxOpened, 2);
    cell("group--notResolved")->setFocus();
    QTest::keyClick(cell("group--notResolved"), Qt::Key_Return);
    // the row of the tickets without a group lists those, not every group's
    QCOMPARE(desk->store->groupId(), DeskStore::kNotRouted);
    QCOMPARE(desk->store->state(), StateFilter::notResolved);
    QTest::keyClick(cell("group-g2-all"), Qt::Key_Space);
    QCOMPARE(inboxOpened, 4);
  }

  // A page too narrow for every count column at its minimum: "Resolved" gives way first, then "Not
  // resolved", "All" and "Waiting"; every column left is at least its minimum, and a hidden column
  // shows neither its header nor its cells.
  void countColumnsGiveWayOnANarrowPage_data() {
    QTest::addColumn<int>("hidden");
    for (int hidden = 0; hidden <= 4; ++hidden)
      QTest::addRow("%d hidden", hidden) << hidden;
  }
  void countColumnsGiveWayOnANarrowPage() {
    QFETCH(int, hidden);
    desk->load({routed("T1", TICKET_STATE_NEW, "g1")}, {makeGroup("g1", "Field team")});
    makeScreen();
    QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    const QStringList giveWay{"resolved", "notResolved", "all", "waiting", "open"};
    const QStringList order{"open", "waiting", "resolved", "notResolved", "all"};
    // the page's padding, the name column and the minimums of the columns that stay, and a pixel
    // less than the last to give way would need
    int room = 2 * 20 + 220;
    for (int c = 0; c < order.size(); ++c) {
      const int place = int(giveWay.indexOf(order[c]));
      if (place >= hidden)
        room += screen->minimumCountWidth(c);
      else if (place == hidden - 1)
        room += screen->minimumCountWidth(c) - 1;
    }
    screen->resize(room + (screen->width() - screen->findChild<QScrollArea *>()->viewport()->width()), 600);
    QTest::qWait(0);
    for (int c = 0; c < order.size(); ++c) {
      const bool shown = giveWay.indexOf(order[c]) >= hidden;
      QCOMPARE(screen->isCountShown(c), shown);
      auto *header = screen->findChild<QWidget *>("col-" + order[c]);
      QCOMPARE(header->isVisible(), shown);
      QCOMPARE(cell("group-g1-" + order[c])->isVisible(), shown);
      if (shown)
        QVERIFY2(header->width() >= screen->minimumCountWidth(c),
                 qPrintable(QStringLiteral("%1: %2 of %3")
                                .arg(order[c])
                                .arg(header->width())
                                .arg(screen->minimumCountWidth(c))));
    }
  }

  void countsReadWithTheirColumnAndGroup() {
    desk->load({routed("W1", TICKET_STATE_WAITING_FOR_TENANT, "g2"),
                routed("W2", TICKET_STATE_WAITING_FOR_TENANT, "g2"),
                routed("W3", TICKET_STATE_WAITING_FOR_TENANT, "g2"), makeTicket("N4")},
               {makeGroup("g2", "Field")});
    makeScreen();
    QAccessibleInterface *waiting = QAccessible::queryAccessibleInterface(cell("group-g2-waiting"));
    QVERIFY(waiting);
    QCOMPARE(waiting->text(QAccessible::Name), QStringLiteral("Waiting, group Field: 3"));
    QCOMPARE(waiting->role(), QAccessible::Button);
    QCOMPARE(QAccessible::queryAccessibleInterface(cell("group--open"))->text(QAccessible::Name),
             QStringLiteral("Open, Not routed: 1"));
  }
};

QTEST_MAIN(GroupsScreenTest)
#include "groups_screen_test.moc"
