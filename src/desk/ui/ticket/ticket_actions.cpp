/*
 * Runs the action bar: two buttons open sheets, a third sends the note, and a banner reports how
 * the last action went. Each action is a coroutine started detached; when it resumes, it checks
 * that the bar still exists and passes its outcome to showOutcome(), which stores the message and
 * calls refresh(). refresh() also runs on each change of the store and sets the buttons and the
 * banner from the busy state and the stored message.
 */
#include "desk/ui/ticket/ticket_actions.h"

#include "desk/state/desk_store.h"
#include "desk/state/detached.h"
#include "desk/ui/ticket/route_sheet.h"
#include "desk/ui/ticket/sheet_form.h"
#include "desk/ui/ticket/state_sheet.h"
#include "desk/ui/ticket/ticket_texts.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_form_row.h"
#include "kit/morvel_label.h"
#include "kit/morvel_segmented.h"
#include "kit/morvel_sheet.h"
#include "kit/morvel_text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace norvale {

TicketActions::TicketActions(DeskStore *store, QWidget *parent) : QWidget(parent), store_(store) {
  setObjectName(QStringLiteral("ticket-actions"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto *sheets = new QHBoxLayout();
  sheets->setSpacing(8);
  // This button and the next are made without an action; the first refresh() gives them one if the
  // store is free.
  route_ = new MorvelButton(ticket_texts::routeButton(), MorvelButtonKind::primary);
  route_->setObjectName(QStringLiteral("act-route"));
  state_ = new MorvelButton(ticket_texts::setStateButton(), MorvelButtonKind::secondary);
  state_->setObjectName(QStringLiteral("act-state"));
  sheets->addWidget(route_);
  sheets->addWidget(state_);
  sheets->addStretch(1);
  column->addLayout(sheets);

  note_ = new MorvelTextField();
  note_->setObjectName(QStringLiteral("note-text"));
  note_->setMinLines(2);
  note_->setMaxLines(5);
  column->addWidget(note_);

  auto *noteRow = new QHBoxLayout();
  kind_ =
      new MorvelSegmented<bool>({{true, ticket_texts::internalKind()}, {false, ticket_texts::tenantKind()}},
                                internal_, [this](const bool &internal) { setInternal(internal); });
  kind_->setObjectName(QStringLiteral("note-kind"));
  nameMorvelControl(kind_, ticket_texts::noteKindName());
  addNote_ = new MorvelButton(ticket_texts::addNoteButton(), MorvelButtonKind::secondary,
                              [this] { startDetached(addNote()); });
  addNote_->setObjectName(QStringLiteral("act-note"));
  noteRow->addWidget(kind_);
  noteRow->addStretch(1);
  noteRow->addWidget(addNote_);
  column->addLayout(noteRow);

  tenantCaption_ =
      new MorvelLabel(ticket_texts::tenantCaption(), [](const QWidget *w) { return MorvelText::caption(w); });
  tenantCaption_->setObjectName(QStringLiteral("note-caption"));
  tenantCaption_->setWrap(true);
  column->addWidget(tenantCaption_);

  banner_ = new MorvelBanner();
  banner_->setObjectName(QStringLiteral("action-message"));
  column->addWidget(banner_);

  // Writes to the kind switch, the note field and the caption, so it has to come after all three
  // are made.
  setInternal(true);
  if (store_) {
    connect(store_, &DeskStore::changed, this, [this] { refresh(); });
  }
  refresh();
}

void TicketActions::refresh() {
  // A missing store counts as busy, which leaves the bar disabled and not failing on a press.
  const bool busy = !store_ || store_->busy();
  // Most changes of the store (a push of another ticket) leave the buttons as they are.
  if (busy != shownBusy_) {
    // shownBusy_ is empty before the first call, so the comparison differs then whatever the store
    // says, and the buttons get their first state.
    shownBusy_ = busy;
    // A disabled button is one without an action.
    route_->setOnPressed(busy ? std::function<void()>() : [this] { startDetached(route()); });
    state_->setOnPressed(busy ? std::function<void()>() : [this] { startDetached(state()); });
    addNote_->setBusy(busy);
  }
  banner_->setVisible(message_.has_value());
  if (message_) {
    banner_->setMessage(*message_);
    banner_->setTone(messageIsWarning_ ? MorvelTone::warning : MorvelTone::success);
  }
}

void TicketActions::setInternal(bool internal) {
  internal_ = internal;
  kind_->setValue(internal_);
  // The placeholder and the description for assistive technology follow the kind, so that a user
  // who cannot see the switch still learns who will read the note.
  note_->setPlaceholder(internal_ ? ticket_texts::internalPlaceholder() : ticket_texts::tenantPlaceholder());
  nameMorvelControl(note_, ticket_texts::noteFieldName(), note_->placeholder());
  tenantCaption_->setVisible(!internal_);
}

QCoro::Task<> TicketActions::route() {
  return openSheet([](DeskStore *store) -> QWidget * { return new RouteSheet(store); },
                   ticket_texts::routed());
}

QCoro::Task<> TicketActions::state() {
  return openSheet([](DeskStore *store) -> QWidget * { return new StateSheet(store); },
                   ticket_texts::stateChanged());
}

// The parameters are taken by value because the coroutine outlives the call: references to the
// caller's temporaries would dangle once it waits for the sheet.
QCoro::Task<> TicketActions::openSheet(std::function<QWidget *(DeskStore *store)> build,
                                       QString confirmation) {
  // The sheet can stay open longer than the bar or the store lives. The guarded pointers turn null
  // in that case, where `this` would give no sign.
  QPointer<TicketActions> self(this);
  QPointer<DeskStore> store = store_;
  QCoro::Task<std::optional<ActionOutcome>> closing =
      showMorvelSheet<ActionOutcome>(this, [build = std::move(build), store] { return build(store); });
  const std::optional<ActionOutcome> outcome = co_await std::move(closing);
  // Cancelled sheets close with nothing and leave the last message as it is.
  if (self && outcome) {
    self->showOutcome(*outcome, confirmation);
  }
}

QCoro::Task<> TicketActions::addNote() {
  QPointer<TicketActions> self(this);
  if (!store_) {
    co_return;
  }
  // The note stays usable while it is on its way: the confirmation names the kind that was sent,
  // and words typed meanwhile are kept.
  const QString sent = note_->text();
  const bool internal = internal_;
  QCoro::Task<ActionOutcome> sending = store_->addNote(sent, internal);
  const ActionOutcome outcome = co_await std::move(sending);
  if (!self) {
    co_return;
  }
  // Clears only what was sent: if "Called" went out and the field now reads "Called again", it
  // stays. A refused note stays too, ready for another try.
  if (outcome.ok && note_->text() == sent) {
    note_->setText(QString());
  }
  showOutcome(outcome, internal ? ticket_texts::internalNoteAdded() : ticket_texts::noteSent());
}

// The message is stored and not written to the banner here, so that later refreshes caused by the
// store show it again unchanged.
void TicketActions::showOutcome(const ActionOutcome &outcome, const QString &confirmation) {
  message_ = outcome.ok ? confirmation : outcome.message.value_or(QString());
  messageIsWarning_ = !outcome.ok;
  refresh();
}

} // namespace norvale
