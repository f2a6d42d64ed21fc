#include "update/ui/update_host.h"

#include "update/ui/update_blocking_screen.h"
#include "update/ui/update_card.h"
#include "update/updater.h"

#include <QVBoxLayout>

namespace norvale {

UpdateHost::UpdateHost(QWidget *page, QWidget *parent) : QWidget(parent), page_(page) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (page_) {
    layout->addWidget(page_);
  }
  updater_ = Updater::installed();
  if (!updater_) {
    return;
  }
  card_ = new UpdateCard(*updater_, this);
  blocking_ = new UpdateBlockingScreen(*updater_, this);
  connect(updater_, &Updater::changed, this, &UpdateHost::refresh);
  refresh();
}

void UpdateHost::refresh() {
  if (!updater_) {
    return;
  }
  const Updater &updater = *updater_;
  const bool mandatory = updater.decision().need == UpdateNeed::mandatory;
  const bool wasBlocked = blocking_->isVisibleTo(this);
  if (page_) {
    page_->setEnabled(!mandatory);
  }
  if (mandatory) {
    blocking_->refresh();
    blocking_->show();
    blocking_->raise();
    if (!wasBlocked || !blocking_->focusWidget()) {
      blocking_->focusFirstButton();
    }
  } else {
    blocking_->hide();
  }
  if (UpdateCard::wanted(updater)) {
    card_->refresh();
    card_->show();
    card_->raise();
  } else {
    card_->hide();
  }
  placeLayers();
}

void UpdateHost::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  if (card_) {
    placeLayers();
  }
}

void UpdateHost::placeLayers() {
  blocking_->setGeometry(rect());
  const int cardHeight = card_->heightForWidth(UpdateCard::kWidth);
  const QSize cardSize(UpdateCard::kWidth, cardHeight > 0 ? cardHeight : card_->sizeHint().height());
  card_->setGeometry(width() - cardSize.width() - kCardMargin, height() - cardSize.height() - kCardMargin,
                     cardSize.width(), cardSize.height());
}

} // namespace norvale
