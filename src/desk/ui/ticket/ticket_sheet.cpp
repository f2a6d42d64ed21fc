/*
 * Holds what the sheets that change the selected ticket have in common. The constructor makes the
 * banner and the buttons, the subclass fills form() and calls finish(), and from then on each
 * change of the store renews the title. send() carries one change at a time: sending_ turns a
 * second call away, and the outcome either closes the sheet or lands in the banner.
 */
#include "desk/ui/ticket/ticket_sheet.h"

#include "desk/state/desk_store.h"
#include "desk/ui/ticket/ticket_texts.h"
#include "kit/morvel_app.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_label.h"
#include "kit/morvel_sheet.h"
#include "platform/outside_text.h"

#include <QVBoxLayout>

namespace norvale {

TicketSheet::TicketSheet(DeskStore *store, const QString &key, TitleText title, const QString &submitLabel,
                         QWidget *parent)
    : QWidget(parent), store_(store), titleText_(title) {
  auto *body = new QWidget(this);
  form_ = new QVBoxLayout(body);
  form_->setContentsMargins(0, 0, 0, 0);
  form_->setSpacing(0);
  errorBanner_ = new MorvelBanner(QString(), MorvelTone::danger, body);
  errorBanner_->setObjectName(key + QStringLiteral("-error"));
  errorBanner_->hide();

  cancel_ = new MorvelButton(ticket_texts::cancel(), MorvelButtonKind::secondary);
  cancel_->setObjectName(key + QStringLiteral("-cancel"));
  submit_ = new MorvelButton(submitLabel, MorvelButtonKind::primary);
  submit_->setObjectName(key + QStringLiteral("-submit"));
  setSending(false);

  if (store_) {
    connect(store_, &DeskStore::changed, this, [this] { refresh(); });
  }
}

void TicketSheet::finish(const QString &subtitle) {
  form_->addWidget(errorBanner_);
  auto *sheet = new MorvelSheet(QString(), subtitle, form_->parentWidget(), {cancel_, submit_},
                                MorvelSheet::kDefaultWidth, this);
  // The kit's sheet makes its own title label, so it is looked up by object name; while title_ is
  // null, refresh() leaves the title alone.
  title_ = sheet->findChild<MorvelLabel *>(QStringLiteral("sheet-title"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(sheet);
  refresh();
}

const morvel::care::v1::Ticket *TicketSheet::ticket() const {
  if (!store_ || !store_->detail()) {
    return nullptr;
  }
  return &*store_->detail();
}

void TicketSheet::refresh() {
  // The store may change after the constructor has connected to it but before finish() has run.
  if (!title_) {
    return;
  }
  const morvel::care::v1::Ticket *selected = ticket();
  title_->setText(titleText_(selected ? oneLineText(selected->id()) : QString()));
}

void TicketSheet::showError(std::optional<QString> error) {
  error_ = std::move(error);
  errorBanner_->setMessage(error_.value_or(QString()));
  // Whether there is a value decides this, not its text: nullopt hides the banner, an empty string
  // still shows it.
  errorBanner_->setVisible(error_.has_value());
}

void TicketSheet::setSending(bool sending) {
  sending_ = sending;
  submit_->setBusy(sending);
  if (sending) {
    cancel_->setOnPressed({});
    submit_->setOnPressed({});
  } else {
    cancel_->setOnPressed([this] { cancel(); });
    submit_->setOnPressed([this] { submit(); });
  }
}

void TicketSheet::cancel() {
  morvelPop(this);
}

QCoro::Task<> TicketSheet::send(std::function<QCoro::Task<ActionOutcome>(DeskStore &store)> change) {
  // Lives in the coroutine's frame, so it can still be asked after the wait, when `this` may be
  // gone.
  QPointer<TicketSheet> self(this);
  if (!store_ || sending_) {
    co_return;
  }
  setSending(true);
  showError(std::nullopt);
  // `change` is a by-value parameter: the frame keeps its captures alive until the task it started
  // has finished.
  QCoro::Task<ActionOutcome> sending = change(*store_);
  const ActionOutcome outcome = co_await std::move(sending);
  // Closed meanwhile (Escape, the backdrop, the window went away): the outcome is no one's.
  if (!self || !self->isVisible()) {
    co_return;
  }
  if (outcome.ok || outcome.reloaded) {
    morvelPop(this, QVariant::fromValue(outcome));
    co_return;
  }
  setSending(false);
  showError(outcome.message.value_or(QString()));
}

} // namespace norvale
