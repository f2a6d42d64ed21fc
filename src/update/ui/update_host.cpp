/*
 * Stacks the page, the blocking screen and the card, and brings them in line with the updater
 * whenever it signals a change. refresh() decides what is shown; placeLayers() positions the
 * overlays, which lie outside the layout, and so runs after a refresh and on each resize.
 */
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
  // Looked up once: a host made without an updater connects to nothing and keeps showing the page
  // alone.
  updater_ = Updater::installed();
  if (!updater_) {
    return;
  }
  connect(updater_, &Updater::changed, this, &UpdateHost::refresh);
  refresh();
}

void UpdateHost::refresh() {
  if (!updater_) {
    return;
  }
  const Updater &updater = *updater_;
  const bool mandatory = updater.decision().need == UpdateNeed::mandatory;
  if (page_) {
    page_->setEnabled(!mandatory);
  }
  if (mandatory) {
    // Must be read before show() below makes it true.
    const bool wasBlocked = blocking_ && blocking_->isVisibleTo(this);
    if (!blocking_) {
      blocking_ = new UpdateBlockingScreen(*updater_, this);
    }
    blocking_->refresh();
    blocking_->show();
    blocking_->raise();
    // Focus moves only when the screen appears or has no focused child, so progress updates leave
    // the person's chosen button alone.
    if (!wasBlocked || !blocking_->focusWidget()) {
      blocking_->focusFirstButton();
    }
  } else if (blocking_) {
    blocking_->hide();
  }
  if (UpdateCard::wanted(updater)) {
    if (!card_) {
      card_ = new UpdateCard(*updater_, this);
      Q_EMIT cardMade(card_);
    }
    card_->refresh();
    card_->show();
    card_->raise();
  } else if (card_) {
    card_->hide();
  }
  placeLayers();
}

void UpdateHost::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placeLayers();
}

void UpdateHost::placeLayers() {
  if (blocking_) {
    blocking_->setGeometry(rect());
  }
  if (!card_) {
    return;
  }
  // Wrapped text makes the height depend on the width; without such a height the size hint serves.
  // In a 1000 by 700 host, a card 120 high lands at 604, 564.
  const int cardHeight = card_->heightForWidth(UpdateCard::kWidth);
  const QSize cardSize(UpdateCard::kWidth, cardHeight > 0 ? cardHeight : card_->sizeHint().height());
  card_->setGeometry(width() - cardSize.width() - kCardMargin, height() - cardSize.height() - kCardMargin,
                     cardSize.width(), cardSize.height());
}

} // namespace norvale
