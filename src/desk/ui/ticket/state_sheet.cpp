/*
 * Builds the form that changes a ticket's state and sends it with the note and the resolution.
 * state_ is the value the form works from: it starts from the ticket, choose() replaces it, and
 * showResolution() shows or hides the resolution row and its preview to match. Typing in the
 * resolution runs showResolution() too, which keeps the preview current. submit() checks the
 * resolution against the state before it hands a request to the base class.
 */
#include "desk/ui/ticket/state_sheet.h"
#include "desk/ui/shared_texts.h"

#include "desk/state/desk_store.h"
#include "desk/state/detached.h"
#include "desk/state/rules.h"
#include "desk/ui/ticket/sheet_form.h"
#include "desk/ui/ticket/ticket_texts.h"
#include "kit/morvel_form_row.h"
#include "kit/morvel_label.h"
#include "kit/morvel_select.h"
#include "kit/morvel_text_field.h"

#include <QVBoxLayout>

#include <algorithm>

namespace norvale {

namespace {

using morvel::care::v1::TicketState;

bool isClosing(TicketState state) {
  return state == morvel::care::v1::TICKET_STATE_RESOLVED ||
         state == morvel::care::v1::TICKET_STATE_NOT_RESOLVED;
}

// A new ticket is usually picked up; anything not on offer starts from "In progress" too.
TicketState initialState(const morvel::care::v1::Ticket *ticket) {
  // A ticket that is waiting for the tenant starts from that state, as it is in kOffered; a new
  // one is not, so it starts from "In progress", as does a form without a ticket.
  const TicketState fallback = morvel::care::v1::TICKET_STATE_IN_PROGRESS;
  if (!ticket) {
    return fallback;
  }
  const auto &offered = StateSheet::kOffered;
  return std::find(offered.begin(), offered.end(), ticket->state()) != offered.end() ? ticket->state()
                                                                                     : fallback;
}

} // namespace

StateSheet::StateSheet(DeskStore *store, QWidget *parent)
    : TicketSheet(store, QStringLiteral("state"), &ticket_texts::stateTitle, ticket_texts::stateSubmit(),
                  parent) {
  const morvel::care::v1::Ticket *selected = ticket();
  state_ = initialState(selected);

  MorvelSelect<TicketState>::Options options;
  for (TicketState state : kOffered) {
    options.emplace_back(state, stateLabel(state));
  }
  stateSelect_ = new MorvelSelect<TicketState>(
      std::move(options), state_, [this](const TicketState &state) { choose(state); }, shared_texts::choose(),
      kSheetSelectWidth);
  stateSelect_->setObjectName(QStringLiteral("state-select"));
  addFormRow(form(), ticket_texts::stateLabelText(), stateSelect_);

  resolution_ = new MorvelTextField();
  resolution_->setObjectName(QStringLiteral("state-resolution"));
  resolution_->setMinLines(3);
  resolution_->setMaxLines(6);
  // The text is filled in before the change handler is set: the handler calls showResolution(),
  // which needs resolutionRow_ and preview_, and neither exists yet.
  resolution_->setText(selected ? QString::fromStdString(selected->resolution()) : QString());
  resolution_->setOnChanged([this](const QString &) {
    showError(std::nullopt);
    showResolution();
  });
  resolutionRow_ =
      addFormRow(form(), ticket_texts::resolutionLabel(), resolution_, ticket_texts::resolvedHint());
  preview_ = new MorvelLabel(QString(), [](const QWidget *w) { return MorvelText::secondary(w); });
  preview_->setObjectName(QStringLiteral("state-preview"));
  preview_->setWrap(true);
  // A left inset of 90 + 10 = 100 puts the preview past the label column, as it has no form row of
  // its own.
  preview_->setContentsMargins(kSheetLabelWidth + 10, 0, 0, 5);
  form()->addWidget(preview_);

  note_ = new MorvelTextField();
  note_->setObjectName(QStringLiteral("state-note"));
  note_->setMinLines(2);
  note_->setMaxLines(4);
  addFormRow(form(), ticket_texts::noteLabel(), note_, ticket_texts::optionalInternal());

  // Needs the row, the field and the preview, so it runs after they are made; it brings them in
  // line with the starting state.
  showResolution();
  finish(QString());
}

// An error shown for the earlier state may not hold for the new one, so it is cleared with the
// change. Text typed as a resolution is kept, even while its row is hidden.
void StateSheet::choose(TicketState state) {
  state_ = state;
  showError(std::nullopt);
  stateSelect_->setValue(state_);
  showResolution();
}

void StateSheet::showResolution() {
  const bool closing = isClosing(state_);
  resolutionRow_->setVisible(closing);
  preview_->setVisible(closing);
  if (!closing) {
    return;
  }
  // Both closing states use the same field but ask for different things, so the visible hint and
  // the description for assistive technology change together.
  const QString hint = state_ == morvel::care::v1::TICKET_STATE_RESOLVED ? ticket_texts::resolvedHint()
                                                                         : ticket_texts::notResolvedHint();
  resolutionRow_->hintWidget()->setText(hint);
  nameMorvelControl(resolution_, ticket_texts::resolutionLabel(), hint);
  // Blanks alone count as no text: "  " trims to an empty string and shows the "(nothing yet)"
  // preview.
  const QString shown = resolution_->text().trimmed();
  preview_->setText(shown.isEmpty() ? ticket_texts::previewEmpty() : ticket_texts::preview(shown));
}

void StateSheet::submit() {
  if (isSending()) {
    return;
  }
  if (const std::optional<QString> problem = resolutionProblem(state_, resolution_->text())) {
    showError(*problem);
    return;
  }
  startDetached(send([state = state_, note = note_->text(), resolution = resolution_->text()](
                         DeskStore &store) { return store.setState(state, note, resolution); }));
}

} // namespace norvale
