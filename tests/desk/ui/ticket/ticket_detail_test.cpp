// The detail pane follows the store's selected ticket: loading, failure, content, pushes that
// replace it in place, and the read-only line once the service refuses a change. Alarm tickets
// collect tens of thousands of events and texts of any length: the timeline has widgets only for
// the events in view, yet reads all of them to a screen reader and lets Tab reach each, and every
// text of the service is cut before it is laid out, whole for screen readers and on request.
#include "desk/ui/ticket/ticket_detail.h"

#include "desk/state/format.h"
#include "desk/ui/ticket/event_tile.h"
#include "desk/ui/ticket/long_text_view.h"
#include "desk/ui/ticket/state_badge.h"
#include "desk_fixture.h"
#include "kit/morvel_badge.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_label.h"
#include "kit/morvel_selectable_text.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_virtual_column.h"
#include "seen_colour.h"
#include "widget_lookup.h"

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

using namespace norvale;
using namespace morvel::care::v1;
using norvale::test::DeskFixture;
using norvale::test::drainEvents;
using norvale::test::makeGroup;
using norvale::test::makeTicket;

namespace {

constexpr long long kMarch5 = 1'772'701'620; // 5 Mar 2026 09:07 UTC

google::protobuf::Timestamp at(long long seconds) {
  google::protobuf::Timestamp time;
  time.set_seconds(seconds);
  return time;
}

Ticket channelTicket(const std::string &id) {
  Ticket ticket = makeTicket(id, TICKET_STATE_ACKNOWLEDGED, 3);
  ticket.set_tenantid("net-7");
  ticket.set_tenantname("Harbor Fibre");
  ticket.set_topic(TICKET_TOPIC_CHANNEL);
  ticket.set_channelnumber(12);
  ticket.set_channelname("Sport One");
  ticket.set_subject("Picture freezes every evening");
  ticket.set_source(TICKET_SOURCE_TENANT);
  return ticket;
}

TicketEvent *addEvent(Ticket &ticket, long long seconds, const std::string &text, bool internal = false,
                      TicketState state = TICKET_STATE_UNSPECIFIED) {
  TicketEvent *event = ticket.add_events();
  *event->mutable_at() = at(seconds);
  event->set_author("Dana Field");
  event->set_text(text);
  event->set_internal(internal);
  event->set_state(state);
  return event;
}

// An alarm ticket: `count` events a few minutes apart, sent newest first (the timeline sorts them),
// each saying its place in time ("event 0" is the oldest).
Ticket alarmTicket(int count) {
  Ticket ticket = channelTicket("T1");
  for (int i = count - 1; i >= 0; --i)
    addEvent(ticket, kMarch5 + 180LL * i, "event " + std::to_string(i), i % 7 == 3,
             i % 5 == 4 ? TICKET_STATE_IN_PROGRESS : TICKET_STATE_UNSPECIFIED);
  return ticket;
}

// 1 MB of one line of words, as a hostile or broken sender may put in any field.
std::string megabyteLine(const std::string &start) {
  std::string text = start;
  while (text.size() < 1'000'000)
    text += " the amplifier in the street cabinet resets every few minutes";
  return text + " END";
}

} // namespace

class TicketDetailTest : public QObject {
  Q_OBJECT

  std::unique_ptr<DeskFixture> desk;
  std::unique_ptr<TicketDetail> detail;

  void makeDetail(bool userCanChange = true) {
    detail = std::make_unique<TicketDetail>(desk->store.get(), userCanChange);
    detail->resize(480, 900);
    detail->show();
  }

  template <typename W> W *find(const QString &name) const { return test::expectKey<W>(detail.get(), name); }
  QWidget *page() const { return detail->findChild<QStackedWidget *>()->currentWidget(); }
  bool shown(const QString &name) const { return test::shownBelow(detail.get(), name); }
  QString text(const QString &name) const { return find<MorvelLabel>(name)->text(); }
  QString fact(const QString &key) const {
    return detail->findChild<QWidget *>("fact-" + key)->findChild<MorvelLabel *>("value")->text();
  }
  QStringList shownFacts() const {
    QStringList labels;
    for (const char *key :
         {"network", "topic", "group", "assignee", "opened", "updated", "closed", "incident"}) {
      auto *row = detail->findChild<QWidget *>(QStringLiteral("fact-") + key);
      if (row->isVisibleTo(detail.get()))
        labels << row->findChild<MorvelLabel *>("label")->text();
    }
    return labels;
  }
  MorvelVirtualColumn *timeline() const { return detail->timeline(); }
  QScrollBar *scrollBar() const { return detail->findChild<QScrollArea *>()->verticalScrollBar(); }
  // Every tile widget, shown or kept for reuse.
  qsizetype tileWidgets() const { return detail->findChildren<EventTile *>().size(); }
  static QString tileText(EventTile *tile) {
    auto *text = tile->findChild<MorvelSelectableText *>("event-text");
    return text->isVisibleTo(tile) ? text->text() : QString();
  }
  // Scrolls to the very end, as the End key or a drag to the bottom does: the measures of the tiles
  // that come into view settle the height on the way.
  void scrollToEnd() {
    for (int i = 0; i < 10 && scrollBar()->value() != scrollBar()->maximum(); ++i) {
      scrollBar()->setValue(scrollBar()->maximum());
      drainEvents();
    }
  }
  // The tiles whose event a person sees in the scroll area.
  QList<EventTile *> tilesInView() const {
    QWidget *viewport = detail->findChild<QScrollArea *>()->viewport();
    QList<EventTile *> tiles;
    for (EventTile *tile : shownTiles()) {
      const QRect onViewport(tile->mapTo(viewport, QPoint(0, 0)), tile->size());
      if (onViewport.intersects(viewport->rect()))
        tiles << tile;
    }
    return tiles;
  }
  QList<EventTile *> shownTiles() const {
    QList<EventTile *> tiles;
    for (EventTile *tile : detail->findChildren<EventTile *>()) {
      if (tile->isVisibleTo(detail.get()))
        tiles << tile;
    }
    std::sort(tiles.begin(), tiles.end(), [](EventTile *a, EventTile *b) { return a->y() < b->y(); });
    return tiles;
  }

private Q_SLOTS:
  void init() {
    desk = std::make_unique<DeskFixture>();
    desk->load({channelTicket("T1"), channelTicket("T2")},
               {makeGroup("g1", "Field team"), makeGroup("g2", "")});
  }
  void cleanup() {
    detail.reset();
    desk.reset();
  }

  void loadingThenFailureThenContent() {
    makeDetail();
    desk->store->select(QStringLiteral("T1"));
    QCOMPARE(text("detail-id"), QStringLiteral("T1"));
    QCOMPARE(qobject_cast<MorvelEmpty *>(page())->message(), QStringLiteral("Loading…"));

    desk->api->pending("getTicket")->fail(ApiError(14, "Cannot reach the server (Socket closed)."));
    drainEvents();
    QCOMPARE(find<MorvelBanner>("detail-error")->message(),
             QStringLiteral("Cannot reach the server (Socket closed)."));
    QCOMPARE(find<MorvelBanner>("detail-error")->tone(), MorvelTone::danger);
    QVERIFY(shown("detail-error"));
    QCOMPARE(text("detail-id"), QStringLiteral("T1"));

    desk->open(channelTicket("T1"));
    QVERIFY(shown("detail-subject"));
    QCOMPARE(text("detail-subject"), QStringLiteral("Picture freezes every evening"));
    QCOMPARE(find<StateBadge>("detail-state")->label(), QStringLiteral("Acknowledged"));
    QCOMPARE(find<MorvelBadge>("detail-source")->label(), QStringLiteral("Tenant"));
    QVERIFY(!shown("detail-same-fault"));

    // a later failed fetch keeps the content on screen
    desk->store->refreshDetail(QStringLiteral("T1"));
    desk->api->pending("getTicket")->fail(ApiError(14, "Cannot reach the server (Socket closed)."));
    drainEvents();
    QVERIFY(shown("detail-subject"));
  }

  void facts_data() {
    QTest::addColumn<QByteArray>("variant");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("group");
    QTest::newRow("minimal: exactly five facts")
        << QByteArray("minimal") << QStringList{"Network", "Topic", "Group", "Opened", "Updated"}
        << "Not routed yet";
    QTest::newRow("all eight") << QByteArray("full")
                               << QStringList{"Network", "Topic",   "Group",  "Assigned to",
                                              "Opened",  "Updated", "Closed", "Incident"}
                               << "Field team";
    QTest::newRow("nameless group shown by id")
        << QByteArray("nameless") << QStringList{"Network", "Topic", "Group", "Opened", "Updated"} << "g2";
    QTest::newRow("group missing from the list")
        << QByteArray("unknown") << QStringList{"Network", "Topic", "Group", "Opened", "Updated"} << "g9";
  }
  void facts() {
    QFETCH(QByteArray, variant);
    QFETCH(QStringList, labels);
    QFETCH(QString, group);
    Ticket ticket = channelTicket("T1");
    if (variant == "full") {
      ticket.set_group("g1");
      ticket.set_assignee("Ravi");
      *ticket.mutable_resolvedat() = at(kMarch5);
      ticket.set_incidentkey("INC-4");
    } else if (variant == "nameless") {
      ticket.set_group("g2");
    } else if (variant == "unknown") {
      ticket.set_group("g9");
    }
    makeDetail();
    desk->open(ticket);
    QCOMPARE(shownFacts(), labels);
    QCOMPARE(fact("network"), QStringLiteral("Harbor Fibre"));
    QCOMPARE(fact("topic"), QString::fromUtf8("12 · Sport One"));
    QCOMPARE(fact("group"), group);
    if (variant == "full") {
      QCOMPARE(fact("assignee"), QStringLiteral("Ravi"));
      QCOMPARE(fact("closed"), dateTimeText(at(kMarch5)));
      QCOMPARE(fact("incident"), QStringLiteral("INC-4"));
    }
  }

  void networkFallsBackToTenantId() {
    Ticket ticket = channelTicket("T1");
    ticket.set_tenantname("");
    makeDetail();
    desk->open(ticket);
    QCOMPARE(fact("network"), QStringLiteral("net-7"));
  }

  void openedText_data() {
    QTest::addColumn<long long>("openedAt");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("openedBy");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("automatic, nobody named") << kMarch5 << int(TICKET_SOURCE_DOCTOR) << ""
                                             << " by Morvel (automatic)";
    QTest::newRow("automatic, person named") << kMarch5 << int(TICKET_SOURCE_DOCTOR) << "Ann Lee"
                                             << " by Ann Lee";
    QTest::newRow("tenant, person named") << kMarch5 << int(TICKET_SOURCE_TENANT) << "Ann Lee"
                                          << " by Ann Lee";
    QTest::newRow("tenant, nobody named") << kMarch5 << int(TICKET_SOURCE_TENANT) << ""
                                          << "";
    QTest::newRow("unset time, person named") << 0LL << int(TICKET_SOURCE_TENANT) << "Ann Lee"
                                              << " by Ann Lee";
  }
  void openedText() {
    QFETCH(long long, openedAt);
    QFETCH(int, source);
    QFETCH(QString, openedBy);
    QFETCH(QString, suffix);
    Ticket ticket = channelTicket("T1");
    *ticket.mutable_openedat() = at(openedAt);
    ticket.set_source(TicketSource(source));
    ticket.set_openedby(openedBy.toStdString());
    makeDetail();
    desk->open(ticket);
    QCOMPARE(fact("opened"), dateTimeText(at(openedAt)) + suffix);
    if (openedAt == 0)
      QCOMPARE(fact("opened"), QStringLiteral(" by Ann Lee"));
  }

  void descriptionResolutionAndSameFault() {
    Ticket ticket = channelTicket("T1");
    ticket.set_description("Since Monday.\nSeveral households.");
    ticket.set_resolution("Replaced the amplifier.");
    ticket.set_incidentkey("INC-1");
    Ticket other = channelTicket("T2");
    other.set_tenantid("net-8");
    other.set_incidentkey("INC-1");
    Ticket third = channelTicket("T3");
    third.set_tenantid("net-9");
    third.set_incidentkey("INC-1");
    desk->load({ticket, other, third});
    makeDetail();
    desk->open(ticket);
    QCOMPARE(find<MorvelSelectableText>("detail-description")->text(),
             QStringLiteral("Since Monday.\nSeveral households."));
    QVERIFY(shown("detail-resolution"));
    QCOMPARE(find<MorvelSelectableText>("detail-resolution-text")->text(),
             QStringLiteral("Replaced the amplifier."));
    QCOMPARE(find<MorvelBadge>("detail-same-fault")->label(), QStringLiteral("same fault: 3 networks"));
    QCOMPARE(find<MorvelBadge>("detail-same-fault")->tone(), MorvelTone::warning);

    desk->open(channelTicket("T2"));
    QVERIFY(!shown("detail-description"));
    QVERIFY(!shown("detail-resolution"));
  }

  void timelineOldestFirstWithInternalMarks() {
    Ticket ticket = channelTicket("T1");
    addEvent(ticket, kMarch5 + 600, "Called the tenant back.", true);
    addEvent(ticket, kMarch5, "Opened by phone.");
    addEvent(ticket, kMarch5 + 300, "", false, TICKET_STATE_IN_PROGRESS);
    makeDetail();
    desk->open(ticket);
    QVERIFY(!shown("no-events"));

    const QList<EventTile *> tiles = shownTiles();
    QCOMPARE(tiles.size(), 3);
    auto visible = [](EventTile *tile, const char *name) {
      return tile->findChild<QWidget *>(name)->isVisibleTo(tile);
    };
    QCOMPARE(tileText(tiles[0]), QStringLiteral("Opened by phone."));
    QCOMPARE(tileText(tiles[1]), QString());
    QCOMPARE(tileText(tiles[2]), QStringLiteral("Called the tenant back."));
    QCOMPARE(tiles[0]->findChild<MorvelLabel *>("event-at")->text(), dateTimeText(at(kMarch5)));
    QCOMPARE(tiles[0]->findChild<MorvelLabel *>("event-author")->text(), QStringLiteral("Dana Field"));

    // only the state change shows a state badge
    QVERIFY(!visible(tiles[0], "event-state"));
    QVERIFY(visible(tiles[1], "event-state"));
    QCOMPARE(tiles[1]->findChild<StateBadge *>("event-state")->label(), QStringLiteral("In progress"));

    // only the internal note is marked and tinted: it stands out from the other tiles, towards the
    // warning colour, with an edge of its own
    const MorvelPalette &palette = MorvelTheme::of(detail.get());
    QVERIFY(visible(tiles[2], "internal-mark"));
    QCOMPARE(tiles[2]->findChild<MorvelLabel *>("internal-mark")->text(),
             QStringLiteral("Internal, not shown to the tenant"));
    const auto fillOf = [](EventTile *tile) { return test::renderedAt(tile, {4, tile->height() / 2}); };
    const auto edgeOf = [](EventTile *tile) { return test::renderedAt(tile, {tile->width() / 2, 0}); };
    for (EventTile *tile : {tiles[0], tiles[1]}) {
      QVERIFY(!visible(tile, "internal-mark"));
      QCOMPARE(tile->backgroundColor(), palette.surface);
      QCOMPARE(tile->borderColor(), palette.separator);
    }
    const QColor plain = fillOf(tiles[0]);
    QCOMPARE(fillOf(tiles[1]), plain);
    const QColor internal = fillOf(tiles[2]);
    QVERIFY(test::colourDifference(internal, plain) >= test::kVisibleDifference);
    QVERIFY(test::colourDifference(internal, palette.warning) <
            test::colourDifference(plain, palette.warning));
    QVERIFY(test::colourDifference(edgeOf(tiles[2]), internal) >= test::kVisibleDifference);
    QVERIFY(test::contrastRatio(palette.text, internal) >= test::kLegibleContrast);

    // a ticket without events says so
    desk->open(channelTicket("T2"));
    QVERIFY(shown("no-events"));
    QCOMPARE(text("no-events"), QStringLiteral("No events yet."));
    QVERIFY(shownTiles().isEmpty());
  }

  // A 50 000-event ticket: a screenful of tile widgets, at the start and after scrolling to the end,
  // where the newest event shows; the tiles in view read oldest first without gaps.
  void longTimelineHasWidgetsOnlyInView() {
    makeDetail();
    desk->open(alarmTicket(50'000));
    QCOMPARE(timeline()->count(), 50'000);
    QList<EventTile *> tiles = tilesInView();
    QVERIFY(!tiles.isEmpty());
    QCOMPARE(tileText(shownTiles().first()), QStringLiteral("event 0"));
    // 900 points of pane hold a dozen tiles at most; some more are made ahead and kept for reuse
    QVERIFY2(tileWidgets() <= 30, qPrintable(QString::number(tileWidgets())));

    scrollToEnd();
    tiles = tilesInView();
    QVERIFY(!tiles.isEmpty());
    QCOMPARE(tileText(tiles.last()), QStringLiteral("event 49999"));
    const int firstInView = tileText(tiles.first()).mid(6).toInt();
    for (int i = 0; i < tiles.size(); ++i)
      QCOMPARE(tileText(tiles[i]), QStringLiteral("event %1").arg(firstInView + i));
    QVERIFY2(tileWidgets() <= 30, qPrintable(QString::number(tileWidgets())));
    // the newest event's tile is the last thing of the column, not lost beyond it
    EventTile *last = tiles.last();
    QCOMPARE(last->geometry().bottom(), timeline()->height() - 1);

    // back in the middle: the right events come back into the recycled tiles
    scrollBar()->setValue(scrollBar()->maximum() / 2);
    drainEvents();
    tiles = tilesInView();
    QVERIFY(!tiles.isEmpty());
    const int middle = tileText(tiles.first()).mid(6).toInt();
    QVERIFY2(middle > 20'000 && middle < 30'000, qPrintable(QString::number(middle)));
    for (int i = 0; i < tiles.size(); ++i)
      QCOMPARE(tileText(tiles[i]), QStringLiteral("event %1").arg(middle + i));
    QVERIFY(tileWidgets() <= 30);
  }

  // A screen reader walks all 50 000 events, in time order, each read from the event alone (no
  // widget made for it); the internal mark and a state change are read too.
  void screenReaderReadsEveryEvent() {
    makeDetail();
    desk->open(alarmTicket(50'000));
    const qsizetype widgetsBefore = tileWidgets();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(timeline());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Timeline"));
    QCOMPARE(list->childCount(), 50'000);
    const QString when = dateTimeText(at(kMarch5 + 180LL * 25'000));
    const QList<std::pair<int, QString>> expected{
        {0, QStringLiteral("Dana Field, ") + dateTimeText(at(kMarch5)) + QStringLiteral(", event 0")},
        {25'000, QStringLiteral("Dana Field, ") + when +
                     QStringLiteral(", Internal, not shown to the tenant, event 25000")},
        {49'999, QStringLiteral("Dana Field, ") + dateTimeText(at(kMarch5 + 180LL * 49'999)) +
                     QStringLiteral(", In progress, event 49999")},
    };
    for (const auto &[index, spoken] : expected) {
      QAccessibleInterface *entry = list->child(index);
      QVERIFY(entry);
      QCOMPARE(entry->role(), QAccessible::ListItem);
      QCOMPARE(entry->text(QAccessible::Name), spoken);
      QCOMPARE(list->indexOfChild(entry), index);
      QCOMPARE(entry->parent(), list);
    }
    QVERIFY(!list->child(0)->state().offscreen);
    QVERIFY(list->child(49'999)->state().offscreen);
    QVERIFY(!list->child(50'000));
    QCOMPARE(tileWidgets(), widgetsBefore);
  }

  // Text in a tile selects and copies as before; the tile that holds the focus keeps its event,
  // caret and selection while it is scrolled away and back, and through a push of the ticket.
  // Tab goes on from tile to tile beyond those in view.
  void selectionAndTabAcrossTheTimeline() {
    makeDetail();
    Ticket ticket = alarmTicket(5'000);
    desk->open(ticket);
    detail->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(detail.get()));
    EventTile *first = shownTiles().first();
    auto *text = first->findChild<MorvelSelectableText *>("event-text");
    text->setFocus();
    text->setSelection(2, 5);
    QCOMPARE(text->selectedText(), QStringLiteral("ent 0"));

    scrollToEnd();
    QCOMPARE(tileText(tilesInView().last()), QStringLiteral("event 4999"));
    QCOMPARE(QApplication::focusWidget(), text);
    scrollBar()->setValue(0);
    drainEvents();
    QCOMPARE(shownTiles().first(), first);
    QCOMPARE(tileText(first), QStringLiteral("event 0"));
    QCOMPARE(text->selectedText(), QStringLiteral("ent 0"));

    // a push that changes the ticket (not its first event) keeps it too
    Ticket pushed = ticket;
    pushed.set_version(4);
    desk->store->applyTicket(pushed);
    desk->answerDetail(pushed);
    QCOMPARE(text->selectedText(), QStringLiteral("ent 0"));

    // Tab walks the events one by one, far past the first screenful
    for (int i = 1; i <= 40; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("event-text"));
      auto *focused = static_cast<MorvelSelectableText *>(QApplication::focusWidget());
      QCOMPARE(focused->text(), QStringLiteral("event %1").arg(i));
    }
    QVERIFY(tilesInView().contains(
        qobject_cast<EventTile *>(QApplication::focusWidget()->parentWidget()->parentWidget())));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(static_cast<MorvelSelectableText *>(QApplication::focusWidget())->text(),
             QStringLiteral("event 39"));
    QVERIFY(tileWidgets() <= 30);
  }

  // Texts of 1 MB in the detail's places: each shows its first part, cut with "…", and keeps the
  // whole for screen readers (and, in one-line places, the start of it in the tip).
  void longTextsAreCutBeforeLayout_data() {
    QTest::addColumn<QByteArray>("place");
    QTest::newRow("subject") << QByteArray("subject");
    QTest::newRow("network") << QByteArray("network");
    QTest::newRow("incident") << QByteArray("incident");
    QTest::newRow("description") << QByteArray("description");
    QTest::newRow("resolution") << QByteArray("resolution");
    QTest::newRow("event text") << QByteArray("event");
    QTest::newRow("event author") << QByteArray("author");
  }
  void longTextsAreCutBeforeLayout() {
    QFETCH(QByteArray, place);
    const std::string huge = megabyteLine("START");
    const QString whole = QString::fromStdString(huge);
    Ticket ticket = channelTicket("T1");
    if (place == "subject")
      ticket.set_subject(huge);
    else if (place == "network")
      ticket.set_tenantname(huge);
    else if (place == "incident")
      ticket.set_incidentkey(huge);
    else if (place == "description")
      ticket.set_description(huge);
    else if (place == "resolution")
      ticket.set_resolution(huge);
    else if (place == "event")
      addEvent(ticket, kMarch5, huge);
    else
      addEvent(ticket, kMarch5, "short", false)->set_author(huge);
    makeDetail();
    desk->open(ticket);

    const QChar ellipsis(0x2026);
    if (place == "subject" || place == "network" || place == "incident" || place == "author") {
      MorvelLabel *label = place == "subject" ? find<MorvelLabel>("detail-subject")
                           : place == "author"
                               ? shownTiles().value(0)->findChild<MorvelLabel *>("event-author")
                               : detail->findChild<QWidget *>("fact-" + QString::fromLatin1(place))
                                     ->findChild<MorvelLabel *>("value");
      QVERIFY(label);
      QVERIFY2(label->text().size() <= 301, qPrintable(QString::number(label->text().size())));
      QVERIFY(label->text().startsWith(QStringLiteral("START the amplifier")));
      QVERIFY(label->text().endsWith(ellipsis));
      QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), whole);
      if (place != "author") {
        QVERIFY(label->toolTip().contains(QStringLiteral("START the amplifier")));
        QVERIFY(label->toolTip().size() < 10'000);
      }
      return;
    }
    LongTextView *view =
        place == "event" ? shownTiles().value(0)->text()
                         : qobject_cast<LongTextView *>(
                               find<MorvelSelectableText>(place == "description" ? "detail-description"
                                                                                 : "detail-resolution-text")
                                   ->parentWidget());
    QVERIFY(view);
    MorvelSelectableText *firstPart = view->firstPart();
    QVERIFY(firstPart->isVisibleTo(detail.get()));
    QVERIFY(firstPart->text().size() <= 3001);
    QVERIFY(firstPart->text().startsWith(QStringLiteral("START the amplifier")));
    QVERIFY(firstPart->text().endsWith(ellipsis));
    QCOMPARE(QAccessible::queryAccessibleInterface(firstPart)->text(QAccessible::Name), whole);
    if (place == "event") {
      auto *list = QAccessible::queryAccessibleInterface(timeline());
      QVERIFY(list->child(0)->text(QAccessible::Name).endsWith(QStringLiteral(" END")));
    }

    // the rest on request, in a view that lays out only what is in view
    QVERIFY(view->showWhole()->isVisibleTo(detail.get()));
    QTest::mouseClick(view->showWhole(), Qt::LeftButton);
    drainEvents();
    QVERIFY(view->isExpanded());
    QVERIFY(!firstPart->isVisibleTo(detail.get()));
    QVERIFY(view->wholeView()->isVisibleTo(detail.get()));
    QVERIFY(view->wholeView()->height() < 1000);
    // shown in pieces that lay out quickly, copied as one
    QVERIFY(view->wholeView()->document()->blockCount() > 100);
    view->wholeView()->selectAll();
    QCOMPARE(view->selectedWholeText(), whole);
    QTextCursor middle(view->wholeView()->document());
    middle.setPosition(500'000);
    middle.setPosition(500'100, QTextCursor::KeepAnchor);
    view->wholeView()->setTextCursor(middle);
    QCOMPARE(view->selectedWholeText(), whole.mid(500'000, 100));
  }

  // A whole text without a blank (1 MB of one word) is shown in pieces all the same, and a selection
  // across the pieces copies the text without the breaks.
  void wholeTextWithoutBlanksCopiesAsItStands() {
    std::string word(1'000'000, 'x');
    for (std::size_t i = 0; i < word.size(); i += 997)
      word.replace(i, 1, "\xc3\xa9"); // é: two bytes, one character
    const QString whole = QString::fromStdString(word);
    Ticket ticket = channelTicket("T1");
    ticket.set_description(word);
    makeDetail();
    desk->open(ticket);
    auto *view =
        qobject_cast<LongTextView *>(find<MorvelSelectableText>("detail-description")->parentWidget());
    QTest::mouseClick(view->showWhole(), Qt::LeftButton);
    drainEvents();
    QPlainTextEdit *shown = view->wholeView();
    QVERIFY(shown->document()->blockCount() > 100);
    shown->selectAll();
    QCOMPARE(view->selectedWholeText(), whole);
    // from within the first piece to within the third, so across the breaks put in
    QTextCursor across(shown->document());
    across.setPosition(3'990);
    across.setPosition(12'010, QTextCursor::KeepAnchor);
    shown->setTextCursor(across);
    // the positions of the breaks count for nothing: fewer characters than positions, from the
    // same place of the text
    const QString part = view->selectedWholeText();
    QVERIFY2(part.size() < 12'010 - 3'990 && part.size() > 12'010 - 3'990 - 10,
             qPrintable(QString::number(part.size())));
    QCOMPARE(part, whole.mid(3'990, part.size()));
  }

  // A long text of many short lines is cut after some dozens of lines, however few characters.
  void manyLinesAreCutToo() {
    std::string lines;
    for (int i = 0; i < 10'000; ++i)
      lines += "line " + std::to_string(i) + "\n";
    Ticket ticket = channelTicket("T1");
    ticket.set_description(lines);
    makeDetail();
    desk->open(ticket);
    const QString shown = find<MorvelSelectableText>("detail-description")->text();
    QVERIFY(shown.startsWith(QStringLiteral("line 0\nline 1\n")));
    QVERIFY2(shown.count(QLatin1Char('\n')) < 50,
             qPrintable(QString::number(shown.count(QLatin1Char('\n')))));
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(find<MorvelButton>("show-whole-text")->isVisibleTo(detail.get()));
  }

  void pushRedrawsInPlace() {
    Ticket ticket = channelTicket("T1");
    addEvent(ticket, kMarch5, "Opened by phone.");
    makeDetail();
    desk->open(ticket);
    QWidget *subject = find<QWidget>("detail-subject");
    EventTile *firstTile = shownTiles().value(0);

    Ticket pushed = ticket;
    pushed.set_version(4);
    pushed.set_state(TICKET_STATE_WAITING_FOR_TENANT);
    pushed.set_subject("Picture freezes every evening (two houses)");
    pushed.clear_events();
    desk->store->applyTicket(pushed);
    addEvent(pushed, kMarch5 + 60, "Asked for the serial number.");
    addEvent(pushed, kMarch5, "Opened by phone.");
    desk->answerDetail(pushed);

    QCOMPARE(find<QWidget>("detail-subject"), subject);
    QCOMPARE(text("detail-subject"), QStringLiteral("Picture freezes every evening (two houses)"));
    QCOMPARE(find<StateBadge>("detail-state")->label(), QStringLiteral("Waiting for tenant"));
    QCOMPARE(shownTiles().size(), 2);
    QCOMPARE(shownTiles().value(0), firstTile);
  }

  void readOnlyLineInPlaceOfTheActions() {
    // a viewer
    makeDetail(false);
    desk->open(channelTicket("T1"));
    QVERIFY(shown("read-only"));
    QCOMPARE(text("read-only"), QStringLiteral("Read only: your role may not change tickets."));
    QVERIFY(!shown("detail-actions"));

    // a dispatcher, until the service refuses a change for lack of rights
    makeDetail(true);
    QVERIFY(!shown("read-only"));
    QVERIFY(shown("detail-actions"));
    QCOMPARE(detail->actionBarPlace(), find<QWidget>("detail-actions"));
    desk->store->addNote(QStringLiteral("Checked."), true);
    desk->api->pending("addNote")->fail(ApiError(7, "permission denied"));
    drainEvents();
    QVERIFY(shown("read-only"));
    QVERIFY(!shown("detail-actions"));
  }

  // Tab goes down the pane as it reads: the description, the action bar, then the timeline, also for
  // the next ticket, whose new bar would otherwise come after the timeline's reused tiles.
  void tabReachesTheActionsBeforeTheTimeline() {
    makeDetail();
    for (const char *id : {"T1", "T2"}) {
      Ticket ticket = channelTicket(id);
      addEvent(ticket, kMarch5, "Opened by phone.");
      desk->open(ticket);
      QStringList order;
      for (QWidget *w = find<QWidget>("detail-description")->nextInFocusChain(); w != detail.get();
           w = w->nextInFocusChain()) {
        // Tab passes over what is hidden (the bar of the last ticket, until it is deleted).
        const bool stop = w->isVisibleTo(detail.get());
        if (stop &&
            (w->objectName() == QLatin1String("act-route") || w->objectName() == QLatin1String("event-text")))
          order << w->objectName();
      }
      QCOMPARE(order, QStringList({"act-route", "event-text"}));
    }
  }

  void closeButtonClearsTheSelection() {
    makeDetail();
    desk->open(channelTicket("T1"));
    QTest::mouseClick(find<MorvelButton>("detail-close"), Qt::LeftButton);
    drainEvents();
    QVERIFY(!desk->store->selectedId());
  }

  void outsideTextShownAsPlainText() {
    const std::string nul(1, '\0');
    const std::string rightToLeftOverride = "\xe2\x80\xae";
    Ticket ticket = channelTicket("T1");
    ticket.set_subject("<b>x</b>" + nul + " " + rightToLeftOverride + "evil");
    addEvent(ticket, kMarch5, "<i>note</i>" + nul + rightToLeftOverride + "end", true);
    makeDetail();
    desk->open(ticket);
    QCOMPARE(text("detail-subject"), QString::fromUtf8("<b>x</b>\xe2\x90\x80 evil"));
    auto *note = shownTiles().value(0)->findChild<MorvelSelectableText *>("event-text");
    QCOMPARE(note->text(), QString::fromUtf8("<i>note</i>\xe2\x90\x80"
                                             "end"));
    // laid out as written, tags and all, and read out the same way
    QCOMPARE(note->document()->toPlainText(), note->text());
    QAccessibleTextInterface *spoken = QAccessible::queryAccessibleInterface(note)->textInterface();
    QVERIFY(spoken);
    QCOMPARE(spoken->text(0, spoken->characterCount()), note->text());
  }
};

QTEST_MAIN(TicketDetailTest)
#include "ticket_detail_test.moc"
