// The state sheet closes tickets with the text the tenant reads: a closing state must never go out
// without a resolution, and the sheet must start from a state it offers.
#include "action_fixture.h"

#include "desk/ui/ticket/state_sheet.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_form_row.h"
#include "kit/morvel_label.h"
#include "kit/morvel_select.h"
#include "kit/morvel_text_field.h"
#include "kit/morvel_timing.h"

#include <QTest>

using namespace norvale;
using namespace norvale::test;
using namespace morvel::care::v1;

// QTest::addColumn rejects types that Qt's meta-object system does not know, and the data table
// below has a TicketState column. The macro has to stand at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(morvel::care::v1::TicketState)

namespace {

struct StateForm {
  // Members are initialised in declaration order, so closed must stay declared before sheet:
  // present() opens the sheet that shownSheet() then looks up.
  explicit StateForm(ActionFixture &fixture)
      : closed(fixture.present<StateSheet>()), sheet(fixture.shownSheet<StateSheet>()) {}

  MorvelSelect<TicketState> *select() const {
    return byKey<MorvelSelect<TicketState>>(sheet, QStringLiteral("state-select"));
  }
  MorvelTextField *field(const char *key) const {
    return byKey<MorvelTextField>(sheet, QString::fromLatin1(key));
  }
  bool resolutionShown() const { return field("state-resolution")->isVisibleTo(sheet); }
  // The hint belongs to the form row that is the direct parent of the field. With another widget
  // between them the cast gives null and the call on it crashes.
  QString hint() const {
    return qobject_cast<MorvelFormRow *>(field("state-resolution")->parentWidget())->hintWidget()->text();
  }
  QString preview() const { return byKey<MorvelLabel>(sheet, QStringLiteral("state-preview"))->text(); }
  // No value means the banner is hidden, which keeps a hidden banner apart from one shown with an
  // empty message. Visibility is asked relative to the sheet, not the screen.
  std::optional<QString> shownError() const {
    auto *banner = byKey<MorvelBanner>(sheet, QStringLiteral("state-error"));
    return banner->isVisibleTo(sheet) ? std::optional<QString>(banner->message()) : std::nullopt;
  }
  // Chooses by label, as the user reads the menu.
  void choose(const QString &label) const {
    for (const MorvelMenuItem &item : select()->menuItems()) {
      if (item.label == label) {
        item.onChosen();
        return;
      }
    }
    // QFAIL marks the test as failed but returns from this helper alone, so the calling test still
    // runs its next lines.
    QFAIL(qPrintable(QStringLiteral("no state labelled ") + label));
  }
  void save() const {
    QTest::mouseClick(byKey<MorvelButton>(sheet, QStringLiteral("state-submit")), Qt::LeftButton);
  }

  // The outer optional stays empty while the sheet is open. The inner one holds the outcome, and
  // its type leaves room for closing without one.
  std::shared_ptr<std::optional<std::optional<ActionOutcome>>> closed;
  // A QPointer turns null when the sheet is deleted, so a check after closing does not read a
  // dangling pointer.
  QPointer<StateSheet> sheet;
};

} // namespace

class StateSheetTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { MorvelTiming::current().animations = false; }

  // QTest pairs this table with the test of the same name without _data. New and unspecified are
  // not in the menu, so both must fall back to "In progress"; "Not resolved" is offered and closes
  // the ticket, so its row expects the resolution field to be visible.
  void offersFiveStatesAndStartsFromOneOfThem_data() {
    QTest::addColumn<TicketState>("current");
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<bool>("resolution");
    QTest::newRow("new") << TICKET_STATE_NEW << "In progress" << false;
    QTest::newRow("waiting for the tenant")
        << TICKET_STATE_WAITING_FOR_TENANT << "Waiting for tenant" << false;
    QTest::newRow("unspecified") << TICKET_STATE_UNSPECIFIED << "In progress" << false;
    QTest::newRow("not resolved") << TICKET_STATE_NOT_RESOLVED << "Not resolved" << true;
  }
  void offersFiveStatesAndStartsFromOneOfThem() {
    QFETCH(TicketState, current);
    QFETCH(QString, preselected);
    QFETCH(bool, resolution);
    ActionFixture desk(ticketOf("T4", current, {}, {}, "Line was cut."));
    StateForm form(desk);
    // Checked before anything else, because the lookups below start from this pointer.
    QVERIFY(form.sheet);
    QCOMPARE(byKey<MorvelLabel>(form.sheet, QStringLiteral("sheet-title"))->text(),
             QStringLiteral("Set state of T4"));
    QVERIFY(!form.sheet->findChild<MorvelLabel *>(QStringLiteral("sheet-subtitle")));
    QStringList labels;
    for (const MorvelMenuItem &item : form.select()->menuItems()) {
      labels << item.label;
    }
    // Comparing the whole list fixes the order of the menu as well as its entries.
    QCOMPARE(labels,
             (QStringList{"Acknowledged", "In progress", "Waiting for tenant", "Resolved", "Not resolved"}));
    QCOMPARE(form.select()->shownText(), preselected);
    QCOMPARE(form.resolutionShown(), resolution);
    // The resolution the ticket already has is filled in for all rows, including those where the
    // field is hidden, so switching to a closing state brings it up.
    QCOMPARE(form.field("state-resolution")->text(), QStringLiteral("Line was cut."));
  }

  void aClosingStateNeedsAResolutionBeforeAnythingIsSent() {
    ActionFixture desk;
    StateForm form(desk);
    form.choose(QStringLiteral("Resolved"));
    QVERIFY(form.resolutionShown());
    QCOMPARE(form.hint(), QStringLiteral("Required: how it was resolved"));
    QCOMPARE(form.preview(), QStringLiteral("The tenant will see: (nothing yet)"));
    // Three blanks make the field non-empty but trim to nothing, so this catches a check that only
    // looks at the raw text.
    form.field("state-resolution")->setText(QStringLiteral("   "));
    form.save();
    QCOMPARE(form.shownError(), QStringLiteral("Write how it was resolved; the tenant will read it."));
    QVERIFY(!form.sheet->isSending());
    // Pending events run first; otherwise a count of zero could just mean that a call had not been
    // made yet.
    drainEvents();
    QCOMPARE(desk.api->calls(QStringLiteral("setTicketState")).size(), 0u);

    // Typing clears the error and the preview follows every keystroke, trimmed.
    QTest::keyClicks(form.field("state-resolution")->editor(), QStringLiteral("Fix"));
    QCOMPARE(form.shownError(), std::nullopt);
    QCOMPARE(form.preview(), QStringLiteral("The tenant will see: Fix"));
    // The blanks set earlier are still in the field next to this new trailing one, and the preview
    // shows none of them.
    QTest::keyClicks(form.field("state-resolution")->editor(), QStringLiteral("ed "));
    QCOMPARE(form.preview(), QStringLiteral("The tenant will see: Fixed"));

    // "Not resolved" asks for the reason instead; a state that does not close hides the row.
    form.field("state-resolution")->setText(QString());
    form.choose(QStringLiteral("Not resolved"));
    QCOMPARE(form.hint(), QStringLiteral("Required: why it could not be resolved"));
    // The field was emptied before the switch, since the "Fixed" left in it would have passed as a
    // reason and the save would have gone out.
    form.save();
    QCOMPARE(form.shownError(),
             QStringLiteral("Write why it could not be resolved; the tenant will read it."));
    // Leaving the closing states removes the demand for a text, so the error about it has to go
    // together with the row.
    form.choose(QStringLiteral("Acknowledged"));
    QCOMPARE(form.shownError(), std::nullopt);
    QVERIFY(!form.resolutionShown());
  }

  void sendsTheChosenStateAndClosesWhenItWentThrough() {
    ActionFixture desk(ticketOf("T2", TICKET_STATE_NEW));
    StateForm form(desk);
    form.choose(QStringLiteral("Resolved"));
    form.field("state-resolution")->setText(QStringLiteral("  Replaced the splitter. "));
    form.field("state-note")->setText(QStringLiteral(" Spare taken from van 3. "));
    form.save();
    const std::shared_ptr<FakeDeskCall> call = desk.change(QStringLiteral("setTicketState"));
    QVERIFY(call);
    const auto &sent = call->request<SetTicketStateRequest>();
    QCOMPARE(sent.id(), "T2");
    QCOMPARE(sent.state(), TICKET_STATE_RESOLVED);
    QCOMPARE(sent.resolution(), "Replaced the splitter.");
    QCOMPARE(sent.note(), "Spare taken from van 3.");
    // Cancel is inactive while the call is under way, so the sheet cannot be dismissed by it
    // before the answer comes.
    QVERIFY(!byKey<MorvelButton>(form.sheet, QStringLiteral("state-cancel"))->isActive());

    call->reply(desk.changed());
    // Closing runs through the event loop, hence the wait. It also guards the double dereference
    // below, which needs the outer optional to be filled.
    QTRY_VERIFY(form.closed->has_value());
    QCOMPARE(**form.closed, (ActionOutcome{true, std::nullopt, false}));
  }

  void aRefusalStaysInTheSheet() {
    ActionFixture desk;
    StateForm form(desk);
    form.choose(QStringLiteral("Waiting for tenant"));
    form.field("state-note")->setText(QStringLiteral("Asked for the modem's serial."));
    form.save();
    desk.change(QStringLiteral("setTicketState"))
        ->fail(ApiError(9, QStringLiteral("A resolved ticket cannot wait for the tenant.")));
    QTRY_COMPARE(form.shownError(), QStringLiteral("A resolved ticket cannot wait for the tenant."));
    // The outer optional is still empty, so the sheet has not closed. The checks after it show
    // that the choice and the note survive and that Save can be pressed again.
    QVERIFY(!*form.closed);
    QCOMPARE(form.select()->shownText(), QStringLiteral("Waiting for tenant"));
    QCOMPARE(form.field("state-note")->text(), QStringLiteral("Asked for the modem's serial."));
    QVERIFY(byKey<MorvelButton>(form.sheet, QStringLiteral("state-submit"))->isActive());
  }
};

// The test class with its Q_OBJECT is defined in this source file, so the moc output has to be
// included after it; without that the class has no meta-object for QTest to find the slots in.
QTEST_MAIN(StateSheetTest)
#include "state_sheet_test.moc"
