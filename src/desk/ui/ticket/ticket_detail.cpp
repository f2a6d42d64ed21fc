#include "desk/ui/ticket/ticket_detail.h"
#include "desk/ui/shared_texts.h"

#include "desk/state/desk_store.h"
#include "desk/state/detached.h"
#include "desk/state/format.h"
#include "desk/state/rules.h"
#include "desk/ui/ticket/event_tile.h"
#include "desk/ui/ticket/source_badge.h"
#include "desk/ui/ticket/state_badge.h"
#include "desk/ui/ticket/ticket_actions.h"
#include "desk/ui/ticket/ticket_texts.h"
#include "kit/morvel_badge.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_content_background.h"
#include "kit/morvel_editor_style.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_flow_layout.h"
#include "kit/morvel_framed_box.h"
#include "kit/morvel_label.h"
#include "kit/morvel_selectable_text.h"
#include "kit/morvel_text.h"
#include "kit/morvel_thin_line.h"
#include "platform/outside_text.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace norvale {

using namespace morvel::care::v1;

namespace {

constexpr int kPadding = 16;
constexpr int kFactLabelWidth = 100;

MorvelLabel *styledLabel(const QString &text, MorvelLabel::StyleFn style, QWidget *parent) {
  return new MorvelLabel(text, std::move(style), parent);
}

MorvelTextStyle secondaryStyle(const QWidget *w) {
  return MorvelText::secondary(w);
}

bool earlier(const TicketEvent *a, const TicketEvent *b) {
  return std::make_pair(a->at().seconds(), a->at().nanos()) <
         std::make_pair(b->at().seconds(), b->at().nanos());
}

} // namespace

TicketDetail::TicketDetail(DeskStore *store, bool userCanChange, QWidget *parent)
    : QWidget(parent), store_(store), userCanChange_(userCanChange) {
  setObjectName(QStringLiteral("ticket-detail"));
  useMorvelContentBackground(this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto *header = new QHBoxLayout();
  header->setContentsMargins(kPadding, 10, 10, 10);
  id_ = styledLabel(
      {}, [](const QWidget *w) { return MorvelText::headline(w); }, this);
  id_->setObjectName(QStringLiteral("detail-id"));
  header->addWidget(id_, 1);
  close_ = new MorvelButton({}, MorvelButtonKind::plain, [this] {
    if (store_)
      startDetached(store_->select(std::nullopt));
  });
  close_->setObjectName(QStringLiteral("detail-close"));
  close_->setIcon(MorvelIcons::close);
  close_->setCompact(true);
  close_->setAccessibleName(ticket_texts::closeTicket());
  close_->setToolTip(ticket_texts::closeTicket());
  header->addWidget(close_, 0);
  column->addLayout(header);
  column->addWidget(new MorvelThinLine(this));

  body_ = new QStackedWidget(this);
  column->addWidget(body_, 1);

  loading_ = new MorvelEmpty(shared_texts::loading(), true, body_);
  body_->addWidget(loading_);

  errorPage_ = new QWidget(body_);
  auto *errorColumn = new QVBoxLayout(errorPage_);
  errorColumn->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  error_ = new MorvelBanner({}, MorvelTone::danger, errorPage_);
  error_->setObjectName(QStringLiteral("detail-error"));
  errorColumn->addWidget(error_);
  errorColumn->addStretch(1);
  body_->addWidget(errorPage_);

  scroll_ = new QScrollArea(body_);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *content = new QWidget();
  content->setObjectName(QStringLiteral("detail-content"));
  auto *contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  contentColumn->setSpacing(10);
  buildContent(content, contentColumn);
  scroll_->setWidget(content);
  morvelPrepareScrollArea(scroll_);
  body_->addWidget(scroll_);

  connect(store, &DeskStore::changed, this, &TicketDetail::refresh);
  refresh();
}

void TicketDetail::buildContent(QWidget *content, QVBoxLayout *column) {
  subject_ = styledLabel(
      {}, [](const QWidget *w) { return morvelResized(MorvelText::title(w), 17); }, content);
  subject_->setObjectName(QStringLiteral("detail-subject"));
  subject_->setWrap(true);
  column->addWidget(subject_);

  auto *badges = new QWidget(content);
  badges->setObjectName(QStringLiteral("detail-badges"));
  auto *badgeFlow = new MorvelFlowLayout(6, 4, badges);
  state_ = new StateBadge(TICKET_STATE_UNSPECIFIED, badges);
  state_->setObjectName(QStringLiteral("detail-state"));
  badgeFlow->addWidget(state_);
  source_ = new SourceBadge(TICKET_SOURCE_UNSPECIFIED, badges);
  source_->setObjectName(QStringLiteral("detail-source"));
  badgeFlow->addWidget(source_);
  sameFault_ = new MorvelBadge({}, MorvelTone::warning, badges);
  sameFault_->setObjectName(QStringLiteral("detail-same-fault"));
  badgeFlow->addWidget(sameFault_);
  column->addWidget(badges);

  auto *factsBox = new QWidget(content);
  factsBox->setObjectName(QStringLiteral("detail-facts"));
  auto *facts = new QVBoxLayout(factsBox);
  facts->setContentsMargins(0, 0, 0, 0);
  facts->setSpacing(4);
  network_ = addFact(facts, QStringLiteral("network"), ticket_texts::factNetwork());
  topic_ = addFact(facts, QStringLiteral("topic"), ticket_texts::factTopic());
  group_ = addFact(facts, QStringLiteral("group"), ticket_texts::factGroup());
  assignee_ = addFact(facts, QStringLiteral("assignee"), ticket_texts::factAssignedTo());
  opened_ = addFact(facts, QStringLiteral("opened"), ticket_texts::factOpened());
  updated_ = addFact(facts, QStringLiteral("updated"), ticket_texts::factUpdated());
  closed_ = addFact(facts, QStringLiteral("closed"), ticket_texts::factClosed());
  incident_ = addFact(facts, QStringLiteral("incident"), ticket_texts::factIncident());
  column->addWidget(factsBox);

  description_ = new MorvelSelectableText({}, content);
  description_->setObjectName(QStringLiteral("detail-description"));
  column->addWidget(description_);

  resolutionBox_ = new MorvelFramedBox(content);
  resolutionBox_->setObjectName(QStringLiteral("detail-resolution"));
  auto *resolutionColumn = new QVBoxLayout(resolutionBox_);
  resolutionColumn->setContentsMargins(10, 8, 10, 8);
  resolutionColumn->setSpacing(4);
  resolutionColumn->addWidget(styledLabel(
      ticket_texts::resolutionCaption(), [](const QWidget *w) { return MorvelText::caption(w); },
      resolutionBox_));
  resolution_ = new MorvelSelectableText({}, resolutionBox_);
  resolution_->setObjectName(QStringLiteral("detail-resolution-text"));
  resolutionColumn->addWidget(resolution_);
  column->addWidget(resolutionBox_);

  // The action bar of a user who may change tickets goes into this place (TicketActions).
  actions_ = new QWidget(content);
  actions_->setObjectName(QStringLiteral("detail-actions"));
  auto *actionsColumn = new QVBoxLayout(actions_);
  actionsColumn->setContentsMargins(0, 0, 0, 0);
  column->addWidget(actions_);

  readOnly_ = styledLabel(ticket_texts::readOnly(), secondaryStyle, content);
  readOnly_->setObjectName(QStringLiteral("read-only"));
  readOnly_->setWrap(true);
  column->addWidget(readOnly_);

  auto *timeline = styledLabel(
      ticket_texts::timeline(), [](const QWidget *w) { return MorvelText::headline(w); }, content);
  column->addSpacing(6);
  column->addWidget(timeline);
  noEvents_ = styledLabel(ticket_texts::noEventsYet(), secondaryStyle, content);
  noEvents_->setObjectName(QStringLiteral("no-events"));
  column->addWidget(noEvents_);
  events_ = new QVBoxLayout();
  events_->setSpacing(8);
  column->addLayout(events_);
  column->addStretch(1);
}

TicketDetail::Fact TicketDetail::addFact(QVBoxLayout *facts, const QString &key, const QString &label) {
  auto *row = new QWidget(facts->parentWidget());
  row->setObjectName(QStringLiteral("fact-") + key);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  auto *name = styledLabel(label, secondaryStyle, row);
  name->setObjectName(QStringLiteral("label"));
  name->setFixedWidth(kFactLabelWidth);
  name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  line->addWidget(name, 0, Qt::AlignTop);
  auto *value = new MorvelLabel({}, row);
  value->setObjectName(QStringLiteral("value"));
  value->setWrap(true);
  line->addWidget(value, 1);
  facts->addWidget(row);
  return {row, value};
}

QString TicketDetail::openedText(const Ticket &ticket) {
  const QString when = dateTimeText(ticket.openedat());
  if (!ticket.openedby().empty())
    return ticket_texts::openedBy(when, oneLineText(ticket.openedby()));
  if (ticket.source() == TICKET_SOURCE_DOCTOR)
    return ticket_texts::openedAutomatically(when);
  return when;
}

void TicketDetail::refresh() {
  if (!store_ || store_->disposed())
    return;
  const auto &detail = store_->detail();
  QString id;
  if (detail)
    id = oneLineText(detail->id());
  else if (store_->selectedId())
    id = oneLineText(*store_->selectedId());
  id_->setText(id);

  if (detail) {
    showTicket(*detail);
    body_->setCurrentWidget(scroll_);
  } else if (const auto &error = store_->detailError()) {
    error_->setMessage(oneLineText(*error));
    body_->setCurrentWidget(errorPage_);
  } else {
    body_->setCurrentWidget(loading_);
  }
  // One bar per shown ticket: it ends with the detail (another ticket selected, the pane closed),
  // so the next ticket starts with an empty note and no message; a detail replaced in place keeps it.
  const bool barWanted = detail && userCanChange_ && !store_->readOnly();
  if (barWanted && !actionBar_) {
    actionBar_ = new TicketActions(store_, actions_);
    actions_->layout()->addWidget(actionBar_);
    keepFocusOrderOfTheLayout();
  } else if (!barWanted && actionBar_) {
    // Gone from the screen now (its sheets close with it), deleted later: this runs inside the
    // store's notification, whose other listeners may be the bar's own.
    actionBar_->hide();
    actionBar_->deleteLater();
    actionBar_ = nullptr;
  }
}

void TicketDetail::keepFocusOrderOfTheLayout() {
  // A new bar joins the focus chain at its end, after the timeline's tiles that an earlier ticket
  // left to be reused; Tab must reach it where it stands, between the facts and the timeline.
  QList<QWidget *> barStops;
  for (QWidget *w = actionBar_->nextInFocusChain(); actionBar_->isAncestorOf(w); w = w->nextInFocusChain()) {
    if (w->focusPolicy() & Qt::TabFocus)
      barStops << w;
  }
  QWidget *previous = resolution_;
  for (QWidget *stop : barStops) {
    QWidget::setTabOrder(previous, stop);
    previous = stop;
  }
}

TicketActions *TicketDetail::actionBar() const {
  return actionBar_;
}

void TicketDetail::showTicket(const Ticket &ticket) {
  subject_->setText(oneLineText(ticket.subject()));

  state_->setState(ticket.state());
  source_->setSource(ticket.source());
  const int networks = store_->sameFaultNetworks(ticket);
  sameFault_->setVisible(networks > 1);
  if (networks > 1) {
    sameFault_->setLabel(ticket_texts::sameFault(networks));
  }

  auto fact = [](const Fact &f, bool shown, const QString &text) {
    f.row->setVisible(shown);
    if (shown)
      f.value->setText(text);
  };
  fact(network_, true, oneLineText(ticket.tenantname().empty() ? ticket.tenantid() : ticket.tenantname()));
  fact(topic_, true, oneLineText(topicLabel(ticket)));
  fact(group_, true,
       ticket.group().empty() ? ticket_texts::notRoutedYet()
                              : oneLineText(store_->groupName(QString::fromStdString(ticket.group()))));
  fact(assignee_, !ticket.assignee().empty(), oneLineText(ticket.assignee()));
  fact(opened_, true, openedText(ticket));
  fact(updated_, true, dateTimeText(ticket.updatedat()));
  fact(closed_, ticket.resolvedat().seconds() != 0, dateTimeText(ticket.resolvedat()));
  fact(incident_, !ticket.incidentkey().empty(), oneLineText(ticket.incidentkey()));

  description_->setVisible(!ticket.description().empty());
  description_->setText(multiLineText(ticket.description()));
  resolutionBox_->setVisible(!ticket.resolution().empty());
  resolution_->setText(multiLineText(ticket.resolution()));

  const bool mayChange = userCanChange_ && !store_->readOnly();
  actions_->setVisible(mayChange);
  readOnly_->setVisible(!mayChange);

  showEvents(ticket);
}

void TicketDetail::showEvents(const Ticket &ticket) {
  std::vector<const TicketEvent *> events;
  events.reserve(std::size_t(ticket.events_size()));
  for (const TicketEvent &event : ticket.events())
    events.push_back(&event);
  // the service may send them in any order; the timeline reads oldest first
  std::stable_sort(events.begin(), events.end(), earlier);

  noEvents_->setVisible(events.empty());
  while (tiles_.size() < qsizetype(events.size())) {
    auto *tile = new EventTile(events_->parentWidget());
    tile->setObjectName(QStringLiteral("event-") + QString::number(tiles_.size()));
    events_->addWidget(tile);
    tiles_.append(tile);
  }
  for (qsizetype i = 0; i < tiles_.size(); ++i) {
    const bool used = i < qsizetype(events.size());
    if (used)
      tiles_[i]->setEvent(*events[std::size_t(i)]);
    tiles_[i]->setVisible(used);
  }
}

} // namespace norvale
