// The inbox reads everything from the store on each change and turns every user action into a filter
// change or a selection: loading states, the count line, the filters and their options, the cells,
// opening and closing the detail, and the keyboard road from the search field to a ticket.
#include "desk/ui/inbox/inbox_screen.h"

#include "desk/state/app_commands.h"
#include "desk/state/desk_preferences.h"
#include "desk/state/state_filter.h"
#include "desk/ui/inbox/subject_cell.h"
#include "desk/ui/ticket/source_badge.h"
#include "desk/ui/ticket/state_badge.h"
#include "desk/ui/ticket/ticket_detail.h"
#include "desk_fixture.h"
#include "fake_clock.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_label.h"
#include "kit/morvel_menu.h"
#include "kit/morvel_search_field.h"
#include "kit/morvel_segmented.h"
#include "kit/morvel_select.h"
#include "kit/morvel_split_pane.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_timing.h"
#include "platform/outside_text.h"
#include "widget_lookup.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <map>

using namespace norvale;
using namespace morvel::care::v1;
using norvale::test::DeskFixture;
using norvale::test::drainEvents;
using norvale::test::makeGroup;
using norvale::test::makeTicket;

namespace {

// The wall clock of every test: ages are read against it.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

Ticket ticket(const std::string &id, TicketState state, const std::string &tenant,
              long long updatedSecondsAgo, const std::string &group = {}) {
  Ticket t = makeTicket(id, state);
  t.set_tenantid("net-" + tenant);
  t.set_tenantname(tenant);
  t.set_subject("Subject of " + id);
  t.set_topic(TICKET_TOPIC_CONNECTION);
  t.set_source(TICKET_SOURCE_TENANT);
  t.set_group(group);
  t.mutable_openedat()->set_seconds(kNow.toSecsSinceEpoch() - updatedSecondsAgo - 600);
  t.mutable_updatedat()->set_seconds(kNow.toSecsSinceEpoch() - updatedSecondsAgo);
  return t;
}

} // namespace

class InboxScreenTest : public QObject {
  Q_OBJECT

  std::unique_ptr<DeskFixture> desk;
  std::unique_ptr<InboxScreen> inbox;

  void makeInbox() {
    inbox = std::make_unique<InboxScreen>(desk->store.get(), true);
    inbox->setWallClock([] { return kNow; });
    inbox->resize(1200, 700);
    inbox->show();
    QVERIFY(QTest::qWaitForWindowExposed(inbox.get()));
  }

  // A small desk: two new tickets, three others, in inbox order N1 N2 A3 P4 W5 (W5 is waiting).
  void loadSmallDesk() {
    desk->load({ticket("A3", TICKET_STATE_ACKNOWLEDGED, "Harbor", 60),
                ticket("N2", TICKET_STATE_NEW, "valemesh", 30),
                ticket("P4", TICKET_STATE_IN_PROGRESS, "Cobalt", 120, "g1"),
                ticket("N1", TICKET_STATE_NEW, "Harbor", 300, "g2"),
                ticket("W5", TICKET_STATE_WAITING_FOR_TENANT, "Harbor", 10)},
               {makeGroup("g1", "Field team"), makeGroup("g2", "")});
  }

  template <typename W> W *find(const QString &name) const { return test::expectKey<W>(inbox.get(), name); }
  QWidget *listPage() const { return inbox->findChild<QStackedWidget *>()->currentWidget(); }
  QStringList rowKeys() const {
    QStringList keys;
    for (int i = 0; i < inbox->table()->rowCount(); ++i)
      keys << inbox->table()->keyAt(i);
    return keys;
  }
  // The cell of column `column` in the row widget of `key` (rows in view only).
  QWidget *cell(const QString &key, int column) const {
    const int index = inbox->table()->indexOfKey(key);
    MorvelTableRow *row = inbox->table()->rowWidget(index);
    return row ? row->cells().value(column) : nullptr;
  }
  QString cellText(const QString &key, int column) const {
    auto *label = qobject_cast<MorvelLabel *>(cell(key, column));
    return label ? label->text() : QStringLiteral("<no label>");
  }
  void clickRow(const QString &key) {
    MorvelTableRow *row = inbox->table()->rowWidget(inbox->table()->indexOfKey(key));
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton);
  }
  void typeKey(QWidget *target, Qt::Key key) {
    QTest::keyClick(target, key);
    drainEvents();
  }

private Q_SLOTS:
  void initTestCase() { MorvelTiming::current().animations = false; }
  void init() { desk = std::make_unique<DeskFixture>(); }
  void cleanup() {
    inbox.reset();
    desk.reset();
  }

  void loadingFailedAndEmptyStates() {
    makeInbox();
    auto *loading = qobject_cast<MorvelEmpty *>(listPage());
    QVERIFY(loading);
    QCOMPARE(loading->message(), QStringLiteral("Loading tickets…"));
    QVERIFY(loading->busy());

    desk->store->reload();
    desk->api->pending("listGroups")->fail(ApiError(14, "Cannot reach the server (Socket closed)."));
    drainEvents();
    auto *failed = qobject_cast<MorvelEmpty *>(listPage());
    QVERIFY(failed);
    QCOMPARE(failed->message(), QStringLiteral("No tickets loaded"));
    QVERIFY(!failed->busy());

    // loaded, but nothing passes the filters
    desk->load({ticket("R1", TICKET_STATE_RESOLVED, "Harbor", 60)});
    QCOMPARE(listPage(), static_cast<QWidget *>(inbox->table()));
    QCOMPARE(inbox->table()->rowCount(), 0);
    QCOMPARE(inbox->table()->emptyText(), QStringLiteral("No tickets here"));
  }

  void countLineOnlyWhileTheFirstPageWasCutShort() {
    desk->load(
        {ticket("A1", TICKET_STATE_NEW, "Harbor", 60), ticket("A2", TICKET_STATE_RESOLVED, "Harbor", 60)}, {},
        1500);
    makeInbox();
    auto *count = find<MorvelLabel>("count-line");
    QVERIFY(count->isVisibleTo(inbox.get()));
    // The list shows exactly the loaded tickets: the line counts them. Once the filters list other
    // tickets, it says what each number counts, so that no number stands for rows nobody sees.
    const struct {
      DeskStore::Filters filters;
      QString line;
    } cases[] = {
        {{.state = StateFilter::all}, QStringLiteral("Showing 2 of 1500 tickets.")},
        {{.state = StateFilter::open}, QStringLiteral("Tickets that match: 1. Loaded: 2 of 1500.")},
        {{.text = QStringLiteral("nothing like it")},
         QStringLiteral("Tickets that match: 0. Loaded: 2 of 1500.")},
    };
    for (const auto &c : cases) {
      desk->store->setFilters(c.filters);
      drainEvents();
      QCOMPARE(count->text(), c.line);
    }

    desk->load({ticket("A1", TICKET_STATE_NEW, "Harbor", 60)});
    QVERIFY(!count->isVisibleTo(inbox.get()));
  }

  void filterOptions() {
    desk->load({ticket("T1", TICKET_STATE_NEW, "valemesh", 1), ticket("T2", TICKET_STATE_NEW, "Harbor", 1),
                ticket("T3", TICKET_STATE_NEW, "valemesh", 1), ticket("T4", TICKET_STATE_NEW, "cobalt", 1)},
               {makeGroup("g1", "Field team"), makeGroup("g2", "")});
    makeInbox();
    auto labels = [](MorvelSelectBase *select) {
      QStringList out;
      for (const MorvelMenuItem &item : select->menuItems())
        out << item.label;
      return out;
    };
    // each network once, sorted by name whatever its case
    QCOMPARE(labels(find<MorvelSelectBase>("tenant-filter")),
             (QStringList{"All networks", "cobalt", "Harbor", "valemesh"}));
    // the tickets without a group can be chosen, and a group without a name is offered under its id
    QCOMPARE(labels(find<MorvelSelectBase>("group-filter")),
             (QStringList{"All groups", "Not routed", "Field team", "g2"}));
    QCOMPARE(find<MorvelSelectBase>("tenant-filter")->shownText(), QStringLiteral("All networks"));
    QCOMPARE(find<MorvelSegmentedBase>("state-filter")->labels(),
             (QStringList{"Open", "Waiting for tenant", "Resolved", "Not resolved", "All"}));

    // a network first seen in a push joins the options
    desk->store->applyTicket(ticket("T5", TICKET_STATE_NEW, "Brightwave", 1));
    drainEvents();
    QCOMPARE(labels(find<MorvelSelectBase>("tenant-filter")),
             (QStringList{"All networks", "Brightwave", "cobalt", "Harbor", "valemesh"}));

    // choosing a network filters the list
    find<MorvelSelectBase>("tenant-filter")->menuItems()[4].onChosen();
    drainEvents();
    QCOMPARE(desk->store->tenant(), QStringLiteral("net-valemesh"));
    QCOMPARE(rowKeys(), (QStringList{"T1", "T3"}));
  }

  void cells() {
    Ticket fresh = ticket("N1", TICKET_STATE_NEW, "Harbor", 0, "g2");
    fresh.mutable_openedat()->set_seconds(kNow.toSecsSinceEpoch() - 5 * 60);
    Ticket older = ticket("A2", TICKET_STATE_ACKNOWLEDGED, "", 2 * 3600 + 5 * 60, "g1");
    older.set_tenantid("net-42");
    older.set_topic(TICKET_TOPIC_CHANNEL);
    older.set_channelnumber(12);
    older.set_channelname("Sport One");
    older.set_incidentkey("INC-7");
    Ticket sameFault2 = ticket("S3", TICKET_STATE_RESOLVED, "Cobalt", 1);
    sameFault2.set_incidentkey("INC-7");
    Ticket sameFault3 = ticket("S4", TICKET_STATE_RESOLVED, "Lakeside", 1);
    sameFault3.set_incidentkey("INC-7");
    desk->load({fresh, older, sameFault2, sameFault3}, {makeGroup("g1", "Field team"), makeGroup("g2", "")});
    makeInbox();

    QCOMPARE(rowKeys(), (QStringList{"N1", "A2"}));
    QCOMPARE(cellText("N1", 0), QStringLiteral("N1"));
    QCOMPARE(cellText("N1", 1), QStringLiteral("Harbor"));
    QCOMPARE(cellText("N1", 2), QStringLiteral("Connection"));
    QCOMPARE(cellText("A2", 1), QStringLiteral("net-42")); // no name: the tenant id
    QCOMPARE(cellText("A2", 2), QString::fromUtf8("12 · Sport One"));
    QCOMPARE(qobject_cast<MorvelBadge *>(cell("N1", 4))->label(), QStringLiteral("Tenant"));
    QCOMPARE(qobject_cast<StateBadge *>(cell("N1", 5))->label(), QStringLiteral("New"));
    QCOMPARE(cellText("N1", 6), QStringLiteral("g2")); // a nameless group by its id
    QCOMPARE(cellText("A2", 6), QStringLiteral("Field team"));
    QCOMPARE(cellText("N1", 7), QStringLiteral("open 5 min"));
    QCOMPARE(cellText("A2", 7), QStringLiteral("2 h 5 min"));

    // the same fault reported by three networks
    auto *subject = qobject_cast<SubjectCell *>(cell("A2", 3));
    QCOMPARE(subject->subject(), QStringLiteral("Subject of A2"));
    QCOMPARE(subject->sameFault(), QStringLiteral("same fault: 3 networks"));
    QVERIFY(inbox->findChild<MorvelLabel *>("same-fault-A2")->isVisibleTo(inbox.get()));
    QCOMPARE(inbox->findChild<MorvelLabel *>("same-fault-A2")->textStyle().color,
             MorvelTheme::of(inbox.get()).warning);
    QCOMPARE(qobject_cast<SubjectCell *>(cell("N1", 3))->sameFault(), QString());

    // an unrouted ticket leaves the group cell empty
    desk->store->setFilters({.state = StateFilter::all});
    Ticket unrouted = ticket("U5", TICKET_STATE_NEW, "Harbor", 0);
    desk->store->applyTicket(unrouted);
    drainEvents();
    QCOMPARE(cellText("U5", 6), QString());
  }

  // The subject cell's lines: the dot of a changed ticket at the line's start, centred on the
  // subject's line, the subject after it to the end, and the count of networks on a line of its own
  // below; at the start and the end of the cell's direction, and placed again when what shows
  // changes.
  void subjectCellPlacesItsLines_data() {
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
  }
  void subjectCellPlacesItsLines() {
    QFETCH(Qt::LayoutDirection, direction);
    SubjectCell cell;
    cell.setLayoutDirection(direction);
    cell.setSubject(QStringLiteral("T1"), QStringLiteral("Fibre cut"), 1);
    const int line = cell.sizeHint().height();
    cell.setSubject(QStringLiteral("T1"), QStringLiteral("Fibre cut"), 4);
    cell.setChanged(true);
    QVERIFY(cell.sizeHint().height() > line);
    cell.resize(300, cell.sizeHint().height());
    cell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cell));
    const auto *subject = cell.findChildren<MorvelLabel *>().value(0);
    const auto *sameFault = cell.findChild<MorvelLabel *>(QStringLiteral("same-fault-T1"));
    QVERIFY(subject && sameFault && subject != sameFault);
    // measured from the cell's start: the left, or the right under right to left
    const auto fromStart = [&cell, direction](const QRect &r) {
      return direction == Qt::LeftToRight ? r.left() : cell.width() - 1 - r.right();
    };
    const QRect dot = cell.changedDot()->geometry();
    QCOMPARE(fromStart(dot), 0);
    QVERIFY(std::abs(dot.center().y() - subject->geometry().center().y()) <= 1);
    QVERIFY(fromStart(subject->geometry()) > dot.width());
    QCOMPARE(fromStart(subject->geometry()) + subject->width(), cell.width());
    QCOMPARE(sameFault->geometry(), QRect(0, subject->geometry().bottom() + 1, 300, sameFault->height()));
    QCOMPARE(subject->height() + sameFault->height(), cell.sizeHint().height());

    // no longer changed: the subject takes the whole line
    cell.setChanged(false);
    QCOMPARE(subject->geometry().width(), 300);
    QCOMPARE(subject->geometry().left(), 0);
  }

  // "Automation", "Waiting for tenant" and the other badges show whole in their columns.
  void badgeColumnsFitEveryBadge() {
    makeInbox();
    const auto specs = inbox->table()->columnSpecs();
    const auto widthOf = [&specs](const QString &key) {
      for (const auto &spec : specs) {
        if (spec.key == key)
          return spec.width.value_or(0);
      }
      return qreal(0);
    };
    const qreal padding = 2 * 8;
    for (int s = TicketSource_MIN; s <= TicketSource_MAX; ++s) {
      SourceBadge badge{TicketSource(s)};
      QVERIFY2(badge.sizeHint().width() <= widthOf("source") - padding, qPrintable(badge.label()));
    }
    for (int s = TicketState_MIN; s <= TicketState_MAX; ++s) {
      StateBadge badge{TicketState(s)};
      QVERIFY2(badge.sizeHint().width() <= widthOf("state") - padding, qPrintable(badge.label()));
    }
  }

  void columnWidthsOutlastTheScreen() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("norvale.ini");
    const auto preferences = [&] {
      return std::make_unique<DeskPreferences>(std::make_unique<QSettings>(file, QSettings::IniFormat));
    };
    loadSmallDesk();
    int draggedTo = 0;
    {
      auto kept = preferences();
      makeInbox();
      inbox->setPreferences(kept.get());
      auto *network = find<QWidget>("col-tenant");
      const int edge = network->width() - 2;
      draggedTo = network->width() + 60;
      QTest::mousePress(network, Qt::LeftButton, {}, QPoint(edge, 10));
      QTest::mouseMove(network, QPoint(edge + 60, 10));
      QTest::mouseRelease(network, Qt::LeftButton, {}, QPoint(edge + 60, 10));
      QCOMPARE(network->width(), draggedTo);
      inbox.reset();
    }

    // the next launch: new settings over the same file, a new screen
    auto kept = preferences();
    QCOMPARE(kept->inboxColumnWidths(), (QHash<QString, int>{{"tenant", draggedTo}}));
    makeInbox();
    inbox->setPreferences(kept.get());
    auto *network = find<QWidget>("col-tenant");
    QCOMPARE(network->width(), draggedTo);
    QCOMPARE(find<QWidget>("col-topic")->x(), network->x() + draggedTo);
    QCOMPARE(cell("N1", 2)->x(), network->x() + draggedTo + 8);
    QCOMPARE(network->accessibleName(), QStringLiteral("Network"));
  }

  // The inbox is as wide as a window of 1 040, 1 280 or 1 920 px leaves beside the sidebar, with the
  // detail closed or open. Every column shown gets at least its minimum (unless even ticket, subject
  // and state alone do not fit); those that give way are the first in their order and no more than
  // needed; ticket, subject and state always show; a hidden column shows no cell.
  void columnsGiveWayInANarrowWindow_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("detail");
    for (const int window : {1040, 1280, 1920}) {
      QTest::addRow("%d", window) << window << false;
      QTest::addRow("%d, detail open", window) << window << true;
    }
  }
  void columnsGiveWayInANarrowWindow() {
    QFETCH(int, window);
    QFETCH(bool, detail);
    constexpr int kSidebar = 200;
    loadSmallDesk();
    makeInbox();
    inbox->resize(window - kSidebar, 680);
    if (detail)
      clickRow("A3");
    drainEvents();
    InboxScreen::TicketTable *table = inbox->table();
    const auto specs = table->columnSpecs();
    MorvelTableRow *row = table->rowWidget(0);
    QVERIFY(row);
    const qreal room = row->width();
    qreal needed = 0;
    int lastHidden = 0;
    int firstShownYielding = std::numeric_limits<int>::max();
    QStringList hidden;
    for (int c = 0; c < specs.size(); ++c) {
      if (table->isColumnShown(c)) {
        needed += table->minimumColumnWidth(c);
        if (specs[c].giveWay > 0)
          firstShownYielding = std::min(firstShownYielding, specs[c].giveWay);
      } else {
        hidden << specs[c].key;
        QVERIFY2(specs[c].giveWay > 0, qPrintable(specs[c].key));
        lastHidden = std::max(lastHidden, specs[c].giveWay);
      }
    }
    for (const QString key : {"id", "subject", "state"})
      QVERIFY2(!hidden.contains(key), qPrintable(key));
    QVERIFY2(lastHidden < firstShownYielding, qPrintable(hidden.join(u',')));
    // Only when every column that may give way has, and those that stay still do not fit, may a
    // column be narrower than it reads: the subject first.
    const bool overfull = needed > room;
    int subject = 0;
    while (specs[subject].key != QLatin1String("subject"))
      ++subject;
    if (overfull)
      QCOMPARE(firstShownYielding, std::numeric_limits<int>::max());
    for (int c = 0; c < specs.size(); ++c) {
      auto *header = find<QWidget>("col-" + specs[c].key);
      QWidget *cell = row->cells()[c];
      if (!table->isColumnShown(c)) {
        QVERIFY(!header->isVisible() && !cell->isVisible());
        continue;
      }
      QVERIFY(cell->isVisible());
      QVERIFY(row->rect().contains(cell->geometry()));
      if (overfull) {
        // the subject gives up room first, yet never vanishes; a fixed column is cut less than it
        const qreal part = header->width() / table->minimumColumnWidth(c);
        const qreal subjectPart = find<QWidget>("col-subject")->width() / table->minimumColumnWidth(subject);
        QVERIFY2(
            part + 0.02 >= subjectPart && subjectPart > 0.2,
            qPrintable(
                QStringLiteral("%1 at %2, the subject at %3").arg(specs[c].key).arg(part).arg(subjectPart)));
        continue;
      }
      QVERIFY2(header->width() + 1 >= table->minimumColumnWidth(c),
               qPrintable(QStringLiteral("%1: %2 of %3 px")
                              .arg(specs[c].key)
                              .arg(header->width())
                              .arg(table->minimumColumnWidth(c))));
    }
    // no more hidden than needed: the last to give way would not have fitted
    for (int c = 0; c < specs.size(); ++c) {
      if (specs[c].giveWay == lastHidden && !hidden.isEmpty())
        QVERIFY(needed + table->minimumColumnWidth(c) > room);
    }
    // the widest window has room for every column while the detail is closed; beside the detail
    // the narrowest has not
    if (window == 1920 && !detail)
      QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u',')));
    if (window == 1040 && detail)
      QVERIFY(!hidden.isEmpty());
  }

  // Columns shown or hidden by hand, from the header's context menu, are kept beside the widths:
  // the next screen over the same settings shows the same columns. A column shown by hand stays
  // even where the room would have it give way.
  void handChosenColumnsOutlastTheScreen() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("norvale.ini");
    const auto preferences = [&] {
      return std::make_unique<DeskPreferences>(std::make_unique<QSettings>(file, QSettings::IniFormat));
    };
    // a file of an older version, with widths and no choices: every column is the table's to place
    {
      QSettings older(file, QSettings::IniFormat);
      older.setValue("desk/inboxColumnWidths", "tenant=150");
    }
    loadSmallDesk();
    const auto column = [this](const QString &key) {
      const auto specs = inbox->table()->columnSpecs();
      for (int c = 0; c < specs.size(); ++c)
        if (specs[c].key == key)
          return c;
      return -1;
    };
    const auto chooseInHeaderMenu = [this](const QString &label) {
      auto *header = find<QWidget>("col-id");
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), header->mapToGlobal(QPoint(5, 5)));
      QCoreApplication::sendEvent(header, &event);
      drainEvents();
      // the menu open now (a closed one may wait for its deletion)
      MorvelMenuPanel *panel = nullptr;
      for (MorvelMenuPanel *open : inbox->findChildren<MorvelMenuPanel *>())
        if (open->isVisible())
          panel = open;
      QVERIFY(panel);
      for (MorvelMenuRow *row : panel->rows()) {
        if (row->item().label == label) {
          QTest::mouseClick(row, Qt::LeftButton);
          drainEvents();
          return;
        }
      }
      QFAIL(qPrintable("no item " + label));
    };
    {
      auto kept = preferences();
      QVERIFY(kept->inboxColumnChoices().isEmpty());
      makeInbox();
      // as narrow as the list beside the detail in a window of 1 280 px
      inbox->resize(600, 680);
      inbox->setPreferences(kept.get());
      drainEvents();
      QVERIFY(inbox->table()->isColumnShown(column("group")));
      QVERIFY(!inbox->table()->isColumnShown(column("source")));
      chooseInHeaderMenu("Group");
      chooseInHeaderMenu("From");
      QVERIFY(!inbox->table()->isColumnShown(column("group")));
      QVERIFY(inbox->table()->isColumnShown(column("source")));
      QVERIFY(find<QWidget>("col-source")->isVisible());
      inbox.reset();
    }
    auto kept = preferences();
    QCOMPARE(kept->inboxColumnChoices(), (QHash<QString, bool>{{"group", false}, {"source", true}}));
    QCOMPARE(kept->inboxColumnWidths(), (QHash<QString, int>{{"tenant", 150}}));
    makeInbox();
    inbox->resize(600, 680);
    inbox->setPreferences(kept.get());
    drainEvents();
    QVERIFY(!inbox->table()->isColumnShown(column("group")));
    QVERIFY(!find<QWidget>("col-group")->isVisible());
    QVERIFY(inbox->table()->isColumnShown(column("source")));
    // a column the person hid is not read out either
    QVERIFY(!inbox->table()->cellText(0, column("tenant")).isEmpty());
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(inbox->table());
    QVERIFY(!list->child(0)->text(QAccessible::Description).contains(QStringLiteral("Group:")));
  }

  void agesMoveWhileNothingElseChanges() {
    desk->load({ticket("N1", TICKET_STATE_NEW, "Harbor", 0)});
    auto clock = std::make_shared<test::FakeClock>();
    QDateTime now = kNow;
    inbox = std::make_unique<InboxScreen>(desk->store.get(), true, nullptr, clock);
    inbox->setWallClock([&now] { return now; });
    inbox->show();
    QCOMPARE(cellText("N1", 7), QStringLiteral("open 10 min"));
    now = now.addSecs(InboxScreen::kAgeRefresh.count() * 4);
    clock->advance(InboxScreen::kAgeRefresh);
    QCOMPARE(cellText("N1", 7), QStringLiteral("open 12 min"));
    inbox.reset();
  }

  void stateAllIncludesUnspecified() {
    desk->load({ticket("N1", TICKET_STATE_NEW, "Harbor", 1),
                ticket("X2", TICKET_STATE_UNSPECIFIED, "Harbor", 2),
                ticket("R3", TICKET_STATE_RESOLVED, "Harbor", 3)});
    makeInbox();
    QCOMPARE(rowKeys(), QStringList{"N1"});
    auto *states = find<MorvelSegmentedBase>("state-filter");
    QTest::mouseClick(states, Qt::LeftButton, {}, states->segmentRect(4).center().toPoint());
    drainEvents();
    QCOMPARE(desk->store->state(), StateFilter::all);
    QCOMPARE(states->currentIndex(), 4);
    QCOMPARE(rowKeys(), (QStringList{"N1", "X2", "R3"}));
  }

  void groupOverviewFiltersShowInTheBar() {
    loadSmallDesk();
    makeInbox();
    desk->store->setFilters({.tenant = QStringLiteral("net-Harbor")});
    QTest::keyClicks(inbox->searchField()->lineEdit(), "N");
    QCOMPARE(desk->store->text(), QStringLiteral("N"));

    desk->store->showGroup(QStringLiteral("g1"), StateFilter::waiting);
    drainEvents();
    QCOMPARE(find<MorvelSegmentedBase>("state-filter")->currentIndex(), 1);
    QCOMPARE(find<MorvelSelectBase>("group-filter")->shownText(), QStringLiteral("Field team"));
    QCOMPARE(find<MorvelSelectBase>("tenant-filter")->shownText(), QStringLiteral("All networks"));
    QCOMPARE(inbox->searchField()->text(), QString());
    QCOMPARE(desk->store->text(), QString());

    // a group that the group list lacks: the placeholder, while the filter still applies
    desk->store->showGroup(QStringLiteral("g9"), StateFilter::all);
    drainEvents();
    QCOMPARE(find<MorvelSelectBase>("group-filter")->shownText(), QStringLiteral("Choose"));
    QCOMPARE(find<MorvelSelectBase>("group-filter")->currentIndex(), -1);
    QCOMPARE(rowKeys(), QStringList());
  }

  void searchFiltersOnEveryKeystrokeAndClears() {
    loadSmallDesk();
    makeInbox();
    QCOMPARE(rowKeys(), (QStringList{"N1", "N2", "A3", "P4"}));
    QTest::keyClicks(inbox->searchField()->lineEdit(), "harb");
    drainEvents();
    QCOMPARE(desk->store->text(), QStringLiteral("harb"));
    QCOMPARE(rowKeys(), (QStringList{"N1", "A3"}));
    QTest::keyClick(inbox->searchField()->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(desk->store->text(), QStringLiteral("har"));

    QTest::mouseClick(inbox->searchField()->clearButton(), Qt::LeftButton);
    drainEvents();
    QCOMPARE(desk->store->text(), QString());
    QCOMPARE(rowKeys(), (QStringList{"N1", "N2", "A3", "P4"}));
  }

  void selectingOpensTheDetailAndClosingRemovesIt() {
    loadSmallDesk();
    makeInbox();
    QVERIFY(!inbox->splitPane());
    clickRow("A3");
    drainEvents();
    QCOMPARE(desk->store->selectedId(), std::optional<QString>("A3"));
    QVERIFY(inbox->splitPane());
    QCOMPARE(inbox->splitPane()->rememberedWidth(), 480.0);
    QCOMPARE(inbox->detail()->findChild<MorvelLabel *>("detail-id")->text(), QStringLiteral("A3"));
    QCOMPARE(inbox->table()->selected(), QSet<QString>{"A3"});
    desk->answerDetail(ticket("A3", TICKET_STATE_ACKNOWLEDGED, "Harbor", 60));

    // the selection survives a filter that hides the ticket
    QTest::keyClicks(inbox->searchField()->lineEdit(), "valemesh");
    drainEvents();
    QCOMPARE(rowKeys(), QStringList{"N2"});
    QVERIFY(inbox->detail());
    QCOMPARE(desk->store->detail()->id(), "A3");

    QTest::mouseClick(inbox->detail()->findChild<QWidget *>("detail-close"), Qt::LeftButton);
    drainEvents();
    QVERIFY(!desk->store->selectedId());
    QVERIFY(!inbox->splitPane());
    QVERIFY(inbox->table()->isVisible());
  }

  void keyboardTriage() {
    loadSmallDesk();
    makeInbox();
    inbox->activateWindow();
    inbox->focusSearch();
    QVERIFY(inbox->searchField()->lineEdit()->hasFocus());
    QTest::keyClicks(inbox->searchField()->lineEdit(), "harb");
    drainEvents();
    QCOMPARE(rowKeys(), (QStringList{"N1", "A3"}));

    // Down leaves the search field onto the first ticket, and the detail opens beside the list
    typeKey(inbox->searchField()->lineEdit(), Qt::Key_Down);
    QVERIFY(inbox->table()->hasFocus());
    QCOMPARE(desk->store->selectedId(), std::optional<QString>("N1"));
    QVERIFY(inbox->detail());
    QVERIFY(inbox->table()->hasFocus());
    desk->answerDetail(ticket("N1", TICKET_STATE_NEW, "Harbor", 300, "g2"));

    // arrows move the selection, the detail follows
    typeKey(inbox->table(), Qt::Key_Down);
    QCOMPARE(desk->store->selectedId(), std::optional<QString>("A3"));
    QCOMPARE(inbox->detail()->findChild<MorvelLabel *>("detail-id")->text(), QStringLiteral("A3"));
    desk->answerDetail(ticket("A3", TICKET_STATE_ACKNOWLEDGED, "Harbor", 60));

    // Escape closes the detail and leaves the keyboard in the list
    typeKey(inbox->table(), Qt::Key_Escape);
    QVERIFY(!desk->store->selectedId());
    QVERIFY(!inbox->splitPane());
    QVERIFY(inbox->table()->hasFocus());

    // Tab from the search field reaches the table too
    inbox->focusSearch();
    typeKey(inbox->searchField()->lineEdit(), Qt::Key_Tab);
    QVERIFY(inbox->table()->hasFocus());
  }

  void findCommandBelongsToTheInboxOnScreen() {
    AppCommands commands;
    loadSmallDesk();
    inbox = std::make_unique<InboxScreen>(desk->store.get(), true, &commands);
    inbox->show();
    inbox->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(inbox.get()));
    QVERIFY(commands.run(Cmd::search));
    QVERIFY(inbox->searchField()->lineEdit()->hasFocus());

    // the inbox that replaces this one takes the command over, and the old one leaving keeps it
    auto next = std::make_unique<InboxScreen>(desk->store.get(), true, &commands);
    inbox.reset();
    QVERIFY(commands.isBound(Cmd::search));
    next.reset();
    QVERIFY(!commands.run(Cmd::search));
  }

  void pushMovesTheTicketInTheListAndTheOpenDetail() {
    loadSmallDesk();
    makeInbox();
    clickRow("P4");
    Ticket p4 = ticket("P4", TICKET_STATE_IN_PROGRESS, "Cobalt", 120, "g1");
    desk->answerDetail(p4);
    QCOMPARE(rowKeys(), (QStringList{"N1", "N2", "A3", "P4"}));

    // a colleague changes P4: it is now the most recently updated
    p4.set_version(2);
    p4.mutable_updatedat()->set_seconds(kNow.toSecsSinceEpoch());
    p4.set_subject("Amplifier replaced, waiting for the tenant");
    desk->store->applyTicket(p4);
    drainEvents();
    QCOMPARE(rowKeys(), (QStringList{"N1", "N2", "P4", "A3"}));
    QCOMPARE(inbox->table()->selected(), QSet<QString>{"P4"});
    desk->answerDetail(p4);
    QCOMPARE(inbox->detail()->findChild<MorvelLabel *>("detail-subject")->text(),
             QStringLiteral("Amplifier replaced, waiting for the tenant"));
  }

  void rowsReadAsTheirTickets() {
    std::vector<Ticket> many;
    for (int i = 0; i < 40; ++i)
      many.push_back(
          ticket("T" + std::to_string(100 + i), TICKET_STATE_ACKNOWLEDGED, "Harbor", 60 * (i + 1), "g1"));
    Ticket fresh = ticket("N1", TICKET_STATE_NEW, "valemesh", 300);
    fresh.set_incidentkey("INC-7");
    many.push_back(fresh);
    Ticket sameFault = ticket("R2", TICKET_STATE_RESOLVED, "Cobalt", 1);
    sameFault.set_incidentkey("INC-7");
    many.push_back(sameFault);
    desk->load(many, {makeGroup("g1", "Field team")});
    makeInbox();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(inbox->table());
    QVERIFY(list);
    QCOMPARE(list->childCount(), 41);
    auto spoken = [list](int index) { return list->child(index)->text(QAccessible::Name); };
    // id, network, topic, subject, source, state, group, age: an unrouted ticket has no group to read
    QCOMPARE(spoken(0),
             QStringLiteral("N1, valemesh, Connection, Subject of N1, same fault: 2 networks, Tenant, "
                            "New, open 15 min"));
    QCOMPARE(
        spoken(1),
        QStringLiteral("T100, Harbor, Connection, Subject of T100, Tenant, Acknowledged, Field team, 1 min"));
    // a row far below the view reads its own ticket too
    QVERIFY(!inbox->table()->rowWidget(40));
    QCOMPARE(spoken(40),
             QStringLiteral(
                 "T139, Harbor, Connection, Subject of T139, Tenant, Acknowledged, Field team, 40 min"));
  }

  void outsideTextInCells() {
    Ticket hostile = ticket("T1", TICKET_STATE_NEW, "Harbor", 1);
    hostile.set_subject(std::string("<b>x</b>") + '\0' + "\xe2\x80\xae" + "gnp.exe");
    hostile.set_tenantname("\xe2\x80\xae"
                           "Harbor\x1b[2J");
    desk->load({hostile});
    makeInbox();
    QCOMPARE(qobject_cast<SubjectCell *>(cell("T1", 3))->subject(),
             QString::fromUtf8("<b>x</b>\xe2\x90\x80gnp.exe"));
    QCOMPARE(cellText("T1", 1), QString::fromUtf8("Harbor\xe2\x90\x9b[2J"));
  }

  // A megabyte of subject or network name is cut before it is laid out: the cell holds a line's
  // worth and the rest of the list is not slowed by it.
  void aLongTextIsCutBeforeItIsLaidOut() {
    Ticket huge = ticket("T1", TICKET_STATE_NEW, std::string(1 << 20, 'n'), 1);
    huge.set_subject(std::string(1 << 20, 's'));
    desk->load({huge});
    makeInbox();
    const QString subject = qobject_cast<SubjectCell *>(cell("T1", 3))->subject();
    QCOMPARE(subject.size(), kOneLineMaxCharacters);
    QVERIFY(subject.endsWith(QChar(0x2026)));
    QCOMPARE(cellText("T1", 1).size(), kOneLineMaxCharacters);
  }

  // The list follows pushes row by row instead of being made anew; after every burst it must show
  // exactly what an inbox made from scratch over the same store shows: the same rows in the same
  // order, and every cell (in view or read out of view) the same.
  void followingPushesShowsWhatARebuildShows() {
    QRandomGenerator random(29);
    std::vector<Ticket> tickets;
    const auto randomTicket = [&random](const std::string &id, long long version) {
      static const std::vector<TicketState> states{TICKET_STATE_NEW, TICKET_STATE_ACKNOWLEDGED,
                                                   TICKET_STATE_IN_PROGRESS, TICKET_STATE_RESOLVED};
      static const std::vector<std::string> tenants{"Harbor", "Cobalt", "valemesh", "Lakeside"};
      static const std::vector<std::string> incidents{"", "", "INC-1", "INC-2"};
      Ticket t =
          ticket(id, states[random.bounded(int(states.size()))], tenants[random.bounded(int(tenants.size()))],
                 random.bounded(30) * 60, random.bounded(2) ? "g1" : "");
      t.set_version(version);
      t.set_incidentkey(incidents[random.bounded(int(incidents.size()))]);
      return t;
    };
    std::map<std::string, long long> versions;
    for (int i = 0; i < 30; ++i) {
      const std::string id = "T" + std::to_string(100 + i);
      tickets.push_back(randomTicket(id, versions[id] = 1));
    }
    desk->load(tickets, {makeGroup("g1", "Field team")});
    makeInbox();

    const auto cellsOf = [](MorvelTableBase *table) {
      QStringList cells;
      for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnSpecs().size(); ++column)
          cells << table->keyAt(row) + ":" + table->cellText(row, column);
      }
      return cells;
    };
    for (int burst = 0; burst < 40; ++burst) {
      const int pushes = 1 + random.bounded(8);
      for (int i = 0; i < pushes; ++i) {
        const std::string id = "T" + std::to_string(100 + random.bounded(45));
        desk->store->applyTicket(randomTicket(id, ++versions[id]));
      }
      if (burst % 10 == 9)
        desk->store->setFilters({.state = burst % 20 == 9 ? StateFilter::all : StateFilter::open});
      // a search typed and erased makes the list anew, keeping the rows that still match in view
      if (burst % 10 == 4)
        desk->store->setFilters({.text = burst % 20 == 4 ? QStringLiteral("T1") : QString()});
      drainEvents();

      InboxScreen rebuilt(desk->store.get(), true);
      rebuilt.setWallClock([] { return kNow; });
      rebuilt.resize(inbox->size());
      QCOMPARE(cellsOf(inbox->table()), cellsOf(rebuilt.table()));
      // the row widgets in view show their own rows
      for (int row = 0; row < inbox->table()->rowCount(); ++row) {
        if (MorvelTableRow *widget = inbox->table()->rowWidget(row))
          QCOMPARE(widget->key(), inbox->table()->keyAt(row));
      }
    }
  }
};

QTEST_MAIN(InboxScreenTest)
#include "inbox_screen_test.moc"
