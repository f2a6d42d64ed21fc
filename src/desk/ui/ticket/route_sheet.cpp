#include "desk/ui/ticket/route_sheet.h"

#include "desk/state/desk_store.h"
#include "desk/state/detached.h"
#include "desk/ui/ticket/sheet_form.h"
#include "desk/ui/ticket/ticket_action_texts.h"
#include "kit/morvel_select.h"
#include "kit/morvel_text_field.h"

#include <QVBoxLayout>

namespace norvale {

RouteSheet::RouteSheet(DeskStore *store, QWidget *parent)
    : TicketSheet(store, QStringLiteral("route"), actiontexts::routeTitle(), actiontexts::routeSubmit(),
                  parent) {
  const morvel::care::v1::Ticket *selected = ticket();
  group_ = selected ? QString::fromStdString(selected->group()) : QString();

  groupSelect_ = new MorvelSelect<QString>();
  groupSelect_->setObjectName(QStringLiteral("route-group"));
  groupSelect_->setPlaceholder(actiontexts::chooseGroup());
  groupSelect_->setBoxWidth(kSheetSelectWidth);
  groupSelect_->setOnChanged([this](const QString &id) {
    group_ = id;
    refresh();
  });
  addFormRow(form(), actiontexts::groupLabel(), groupSelect_);

  person_ = new MorvelTextField();
  person_->setObjectName(QStringLiteral("route-assignee"));
  person_->setMaxLines(1);
  person_->setText(selected ? QString::fromStdString(selected->assignee()) : QString());
  // Return in the one-line field sends, as the default button of a dialog does.
  person_->setOnSubmitted([this](const QString &) { submit(); });
  addFormRow(form(), actiontexts::personLabel(), person_, actiontexts::optional());

  note_ = new MorvelTextField();
  note_->setObjectName(QStringLiteral("route-note"));
  note_->setMinLines(2);
  note_->setMaxLines(4);
  addFormRow(form(), actiontexts::noteLabel(), note_, actiontexts::optionalInternal());

  finish(actiontexts::routeSubtitle());
}

void RouteSheet::refresh() {
  TicketSheet::refresh();
  MorvelSelect<QString>::Options options;
  if (store()) {
    for (const DeskStore::Group &group : store()->groups()) {
      const QString id = QString::fromStdString(group.id());
      options.emplace_back(id, group.name().empty() ? id : QString::fromStdString(group.name()));
    }
  }
  groupSelect_->set(std::move(options), group_.isEmpty() ? std::nullopt : std::optional<QString>(group_));
}

void RouteSheet::submit() {
  if (isSending()) {
    return;
  }
  startDetached(send([group = group_, person = person_->text(), note = note_->text()](DeskStore &store) {
    return store.route(group, person, note);
  }));
}

} // namespace norvale
