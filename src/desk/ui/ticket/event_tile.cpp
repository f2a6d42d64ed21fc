#include "desk/ui/ticket/event_tile.h"

#include "desk/state/format.h"
#include "desk/ui/ticket/state_badge.h"
#include "desk/ui/ticket/ticket_texts.h"
#include "kit/morvel_label.h"
#include "kit/morvel_selectable_text.h"
#include "kit/morvel_theme.h"
#include "platform/outside_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace norvale {

using namespace morvel::care::v1;

EventTile::EventTile(QWidget *parent) : MorvelFramedBox(parent) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(4);

  auto *header = new QHBoxLayout();
  header->setSpacing(0);
  author_ = new MorvelLabel(
      {}, [](const QWidget *w) { return MorvelText::body(w, std::nullopt, 600); }, this);
  author_->setObjectName(QStringLiteral("event-author"));
  author_->setWrap(false);
  author_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  header->addWidget(author_, 0);
  header->addSpacing(8);
  at_ = new MorvelLabel(
      {}, [](const QWidget *w) { return MorvelText::caption(w); }, this);
  at_->setObjectName(QStringLiteral("event-at"));
  at_->setWrap(false);
  header->addWidget(at_, 0);
  header->addStretch(1);
  state_ = new StateBadge(TICKET_STATE_UNSPECIFIED, this);
  state_->setObjectName(QStringLiteral("event-state"));
  header->addWidget(state_, 0);
  column->addLayout(header);

  internalMark_ = new MorvelLabel(
      ticket_texts::internalMark(),
      [](const QWidget *w) {
        return morvelResized(MorvelText::caption(w, MorvelTheme::of(w).warning), 11, 600);
      },
      this);
  internalMark_->setObjectName(QStringLiteral("internal-mark"));
  internalMark_->setWrap(false);
  column->addWidget(internalMark_);

  text_ = new MorvelSelectableText({}, this);
  text_->setObjectName(QStringLiteral("event-text"));
  column->addWidget(text_);

  morvelFollowTheme(this, [this] { recolor(); });
  recolor();
}

void EventTile::setEvent(const TicketEvent &event) {
  internal_ = event.internal();
  const QString author = oneLineText(event.author());
  author_->setText(author);
  const QString at = dateTimeText(event.at());
  at_->setText(at);
  state_->setState(event.state());
  state_->setVisible(event.state() != TICKET_STATE_UNSPECIFIED);
  internalMark_->setVisible(internal_);
  const QString text = multiLineText(event.text());
  text_->setText(text);
  text_->setVisible(!text.isEmpty());
  recolor();
}

void EventTile::recolor() {
  if (internal_) {
    const QColor warning = MorvelTheme::of(this).warning;
    setColors(morvelWithAlpha(warning, 0.10), morvelWithAlpha(warning, 0.5));
  } else {
    setColors({}, {});
  }
}

} // namespace norvale
