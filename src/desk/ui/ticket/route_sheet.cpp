/*
 * Builds the routing form, fills its group list from the store and sends the chosen group, person
 * and note. The constructor copies the ticket's current group and assignee into the form. From
 * then on group_ holds the choice, and refresh() hands it back to the select together with a newly
 * built list. submit() reads the two text fields at the moment of sending and passes the request
 * to the base class's send().
 */
#include "desk/ui/ticket/route_sheet.h"

#include "desk/state/desk_store.h"
#include "desk/state/detached.h"
#include "desk/ui/ticket/sheet_form.h"
#include "desk/ui/ticket/ticket_texts.h"
#include "kit/morvel_select.h"
#include "kit/morvel_text_field.h"
#include "platform/outside_text.h"

#include <QVBoxLayout>

namespace norvale {

RouteSheet::RouteSheet(DeskStore *store, QWidget *parent)
    : TicketSheet(store, QStringLiteral("route"), &ticket_texts::routeTitle, ticket_texts::routeSubmit(),
                  parent) {
  const morvel::care::v1::Ticket *selected = ticket();
  group_ = selected ? QString::fromStdString(selected->group()) : QString();

  groupSelect_ = new MorvelSelect<QString>();
  groupSelect_->setObjectName(QStringLiteral("route-group"));
  groupSelect_->setPlaceholder(ticket_texts::chooseGroup());
  groupSelect_->setBoxWidth(kSheetSelectWidth);
  // group_ is set before refresh(), which takes the select's value from it; in the other order the
  // old choice would be set again.
  groupSelect_->setOnChanged([this](const QString &id) {
    group_ = id;
    refresh();
  });
  addFormRow(form(), ticket_texts::groupLabel(), groupSelect_);

  person_ = new MorvelTextField();
  person_->setObjectName(QStringLiteral("route-assignee"));
  person_->setMaxLines(1);
  person_->setText(selected ? QString::fromStdString(selected->assignee()) : QString());
  // Return in the one-line field sends, as the default button of a dialog does.
  person_->setOnSubmitted([this](const QString &) { submit(); });
  addFormRow(form(), ticket_texts::personLabel(), person_, ticket_texts::optional());

  note_ = new MorvelTextField();
  note_->setObjectName(QStringLiteral("route-note"));
  note_->setMinLines(2);
  note_->setMaxLines(4);
  addFormRow(form(), ticket_texts::noteLabel(), note_, ticket_texts::optionalInternal());

  finish(ticket_texts::routeSubtitle());
}

void RouteSheet::refresh() {
  TicketSheet::refresh();
  // Without a store the list stays empty. A group without a name is listed under its id.
  MorvelSelect<QString>::Options options;
  if (store()) {
    for (const DeskStore::Group &group : store()->groups()) {
      const QString id = QString::fromStdString(group.id());
      // The names come from the desk: shown as the inbox shows them.
      options.emplace_back(id, oneLineText(group.name().empty() ? group.id() : group.name()));
    }
  }
  groupSelect_->set(std::move(options), group_.isEmpty() ? std::nullopt : std::optional<QString>(group_));
}

void RouteSheet::submit() {
  // Return in the person field calls submit() directly, so a second press during a send has to end
  // here.
  if (isSending()) {
    return;
  }
  // The lambda holds its own copies of the three values, so typing after this point does not alter
  // what is sent.
  startDetached(send([group = group_, person = person_->text(), note = note_->text()](DeskStore &store) {
    return store.route(group, person, note);
  }));
}

} // namespace norvale
