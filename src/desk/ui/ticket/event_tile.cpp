/*
 * Lays out one timeline entry once and refills it for each event. setEvent overwrites or hides
 * what the previous event left in a reused tile and finishes with recolor. The internal flag is
 * stored because recolor needs it again when the theme changes, with no event at hand. spokenText
 * uses no widget and joins the uncut texts, so it also works for an event that has no tile.
 */
#include "desk/ui/ticket/event_tile.h"

#include "desk/state/format.h"
#include "desk/state/rules.h"
#include "desk/ui/ticket/bounded_text.h"
#include "desk/ui/ticket/long_text_view.h"
#include "desk/ui/ticket/state_badge.h"
#include "desk/ui/ticket/ticket_texts.h"
#include "kit/morvel_label.h"
#include "kit/morvel_theme.h"
#include "platform/outside_text.h"

#include <QHBoxLayout>
#include <QStringList>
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
  // Maximum lets a long name shrink but not grow, so the time stays next to it and the stretch
  // takes the spare width.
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

  text_ = new LongTextView(QStringLiteral("event-text"), this);
  column->addWidget(text_);

  morvelFollowTheme(this, [this] { recolor(); });
  recolor();
}

void EventTile::setEvent(const TicketEvent &event) {
  internal_ = event.internal();
  // One line: a name of any length is cut before it is laid out, and whole in the tip and for
  // screen readers.
  const BoundedText author = boundedOneLine(event.author());
  author_->setText(author.shown);
  // A name over the default 300 characters, say 400, is cut and gets its full form here; a short
  // one clears the accessible name left by the previous event.
  author_->setAccessibleName(author.cut ? wholeOneLineText(event.author()) : QString());
  const QString at = dateTimeText(event.at());
  at_->setText(at);
  state_->setState(event.state());
  state_->setVisible(event.state() != TICKET_STATE_UNSPECIFIED);
  internalMark_->setVisible(internal_);
  // An equal text changes nothing there, so an expanded view stays open; a different one folds it.
  text_->setText(event.text());
  recolor();
}

QString EventTile::spokenText(const TicketEvent &event) {
  QStringList parts;
  parts << wholeOneLineText(event.author()) << dateTimeText(event.at());
  if (event.state() != TICKET_STATE_UNSPECIFIED)
    parts << stateLabel(event.state());
  if (event.internal())
    parts << ticket_texts::internalMark();
  if (!event.text().empty())
    parts << multiLineText(event.text());
  // An empty author would otherwise make the result start with a comma.
  parts.removeAll(QString());
  return parts.join(QStringLiteral(", "));
}

void EventTile::recolor() {
  if (internal_) {
    const QColor warning = MorvelTheme::of(this).warning;
    setColors(morvelWithAlpha(warning, 0.10), morvelWithAlpha(warning, 0.5));
  } else {
    // Empty colours replace the tint that an internal event left in a reused tile.
    setColors({}, {});
  }
}

} // namespace norvale
