// The detail pane follows the store's selected ticket: loading, failure, content, pushes that
// replace it in place, and the read-only line once the service refuses a change.
#include "desk/ui/ticket/ticket_detail.h"

#include "desk/state/format.h"
#include "desk/ui/ticket/event_tile.h"
#include "desk/ui/ticket/state_badge.h"
#include "desk_fixture.h"
#include "kit/morvel_badge.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_label.h"
#include "kit/morvel_selectable_text.h"
#include "kit/morvel_theme.h"
#include "seen_colour.h"
#include "widget_lookup.h"

#include <QAccessible>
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
    auto tileText = [](EventTile *tile) {
      auto *text = tile->findChild<MorvelSelectableText *>("event-text");
      return text->isVisibleTo(tile) ? text->text() : QString();
    };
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
