/*
 * Shows the ticket selected in the store: a header, then one of three pages for loading, an error
 * or the ticket itself. The constructor builds the widgets once; after that, DeskStore::changed
 * leads to refresh(), which compares a snapshot of the store with the last one shown and stops if
 * they are equal. Otherwise showTicket() writes the ticket into the existing widgets and
 * showEvents() puts its events in order. Timeline tiles keep no list of their own: they ask
 * eventAt() by position, which reads the store's current detail through order_.
 */
#include "desk/ui/ticket/ticket_detail.h"
#include "desk/ui/shared_texts.h"

#include "desk/state/desk_store.h"
#include "desk/state/detached.h"
#include "desk/state/format.h"
#include "desk/state/rules.h"
#include "desk/ui/ticket/event_tile.h"
#include "desk/ui/ticket/long_text_view.h"
#include "desk/ui/ticket/source_badge.h"
#include "desk/ui/ticket/state_badge.h"
#include "desk/ui/ticket/ticket_actions.h"
#include "desk/ui/ticket/ticket_texts.h"
#include "kit/morvel_badge.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_content_background.h"
#include "kit/morvel_cut_text.h"
#include "kit/morvel_editor_style.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_flow_layout.h"
#include "kit/morvel_framed_box.h"
#include "kit/morvel_label.h"
#include "kit/morvel_selectable_text.h"
#include "kit/morvel_text.h"
#include "kit/morvel_thin_line.h"
#include "kit/morvel_virtual_column.h"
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
// One fixed width for the labels lets the values of separate fact rows start at the same place.
constexpr int kFactLabelWidth = 100;

MorvelLabel *styledLabel(const QString &text, MorvelLabel::StyleFn style, QWidget *parent) {
  return new MorvelLabel(text, std::move(style), parent);
}

MorvelTextStyle secondaryStyle(const QWidget *w) {
  return MorvelText::secondary(w);
}

// Until a tile is measured, the timeline guesses an event this tall (one line of text).
constexpr int kEventHeightGuess = 76;

// Pairs compare by seconds first and by nanoseconds on a tie, so (10, 5) comes before (10, 7) and
// both before (11, 0).
std::pair<long long, int> timeOf(const TicketEvent &event) {
  return {event.at().seconds(), event.at().nanos()};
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
  // Only the selection in the store is changed here; the pane follows when the store reports the
  // change.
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

  // The first page added to a stacked widget is its current one, so the pane shows "loading" until
  // a refresh picks another.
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
  // Made without a parent, because setWidget() below hands it to the scroll area. Its layout is
  // filled before that call.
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
  // Comes last, as it writes to widgets made above. It is needed because the store may already
  // hold a ticket that no later signal would announce.
  refresh();
}

// Builds the ticket page from top to bottom, with empty values. Nothing is read from a ticket
// here, so the widgets can serve one ticket after another; showTicket() fills them and hides what
// a ticket does not have.
void TicketDetail::buildContent(QWidget *content, QVBoxLayout *column) {
  subject_ = styledLabel(
      {}, [](const QWidget *w) { return morvelResized(MorvelText::title(w), 17); }, content);
  subject_->setObjectName(QStringLiteral("detail-subject"));
  subject_->setWrap(true);
  // takes the pointer's rest, to show a cut subject whole in its tip
  subject_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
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

  description_ = new LongTextView(QStringLiteral("detail-description"), content);
  column->addWidget(description_);

  // The box holds a caption besides the text, so showTicket() hides the whole box when there is no
  // resolution; an empty text alone would leave the caption standing.
  resolutionBox_ = new MorvelFramedBox(content);
  resolutionBox_->setObjectName(QStringLiteral("detail-resolution"));
  auto *resolutionColumn = new QVBoxLayout(resolutionBox_);
  resolutionColumn->setContentsMargins(10, 8, 10, 8);
  resolutionColumn->setSpacing(4);
  resolutionColumn->addWidget(styledLabel(
      ticket_texts::resolutionCaption(), [](const QWidget *w) { return MorvelText::caption(w); },
      resolutionBox_));
  resolution_ = new LongTextView(QStringLiteral("detail-resolution-text"), resolutionBox_);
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
  MorvelVirtualColumn::Delegate tiles;
  tiles.make = [](QWidget *parent) { return new EventTile(parent); };
  // Tiles are reused for other positions, so a bind has to set the name, the event, the expansion
  // and the callback each time; whatever it left out would remain from the event shown before.
  tiles.bind = [this](QWidget *widget, int index) {
    auto *tile = static_cast<EventTile *>(widget);
    tile->setObjectName(QStringLiteral("event-") + QString::number(index));
    const TicketEvent *event = eventAt(index);
    // eventAt() can find no event when the store has moved on; the tile then shows an empty one.
    tile->setEvent(event ? *event : TicketEvent::default_instance());
    tile->text()->setExpanded(expanded_.contains(index));
    tile->text()->setOnExpand([this, index] {
      // The position is recorded before the entry is updated, since bind reads expanded_ to decide
      // whether the text is shown whole.
      expanded_.insert(index);
      timeline_->updateEntry(index);
    });
  };
  // Gives an entry's spoken text from the ticket itself, so it does not depend on a tile being
  // bound to that entry.
  tiles.read = [this](int index) {
    const TicketEvent *event = eventAt(index);
    return event ? EventTile::spokenText(*event) : QString();
  };
  timeline_ = new MorvelVirtualColumn(std::move(tiles), content);
  timeline_->setObjectName(QStringLiteral("detail-timeline"));
  timeline_->setAccessibleName(ticket_texts::timeline());
  timeline_->setSpacing(8);
  timeline_->setEstimatedHeight(kEventHeightGuess);
  column->addWidget(timeline_);
  column->addStretch(1);
}

// Makes one label and value pair and returns the row with the value, so that a fact can be hidden
// together with its label. The inner widgets have the same names in each row ("label", "value");
// the row's name tells them apart, as in "fact-network".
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
  // takes the pointer's rest, to show a cut value whole in its tip
  value->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  line->addWidget(value, 1);
  facts->addWidget(row);
  return {row, value};
}

// A named opener goes before the source: a ticket from the fault detection that has an opener
// shows the name, one without shows that it was opened automatically, and the rest show the time
// alone. The name is cut before it goes into the sentence, so a very long one cannot push the
// other words out.
QString TicketDetail::openedText(const Ticket &ticket) {
  const QString when = dateTimeText(ticket.openedat());
  if (!ticket.openedby().empty())
    return ticket_texts::openedBy(when, boundedOneLine(ticket.openedby()).shown);
  if (ticket.source() == TICKET_SOURCE_DOCTOR)
    return ticket_texts::openedAutomatically(when);
  return when;
}

// Collects what decides whether the pane must be drawn again. A new value that the pane starts to
// read from the store has to be added here, or refresh() will miss its changes.
TicketDetail::Shown TicketDetail::shownNow() const {
  const auto &detail = store_->detail();
  // Without a detail the id stays unset and the version and counts stay 0; the selection and the
  // error still tell loading from failure.
  Shown now{store_->selectedId(),  std::nullopt,       0, 0,
            store_->detailError(), store_->readOnly(), 0, store_->listRevision()};
  if (detail) {
    now.detailId = detail->id();
    now.detailVersion = detail->version();
    now.events = detail->events_size();
    // This count is asked of the store and is not covered by the ticket's version, so it is
    // compared separately.
    now.sameFault = store_->sameFaultNetworks(*detail);
  }
  return now;
}

void TicketDetail::refresh() {
  // A change can still be reported while the store is being taken down; nothing is read from it
  // then.
  if (!store_ || store_->disposed())
    return;
  // A push of another ticket changes nothing here: in a storm, most changes of the store are such.
  Shown now = shownNow();
  if (now == shown_)
    return;
  shown_ = std::move(now);
  const auto &detail = store_->detail();
  // While the detail is loading or has failed, the header already names the ticket by the selected
  // id; with no selection it is empty.
  QString id;
  if (detail)
    id = boundedOneLine(detail->id()).shown;
  else if (store_->selectedId())
    id = boundedOneLine(*store_->selectedId()).shown;
  id_->setText(id);

  // A detail wins over an error, and an error over loading, so a ticket at hand stays readable if
  // the store also holds an error. The page is filled before it is brought to the front.
  if (detail) {
    showTicket(*detail);
    body_->setCurrentWidget(scroll_);
  } else if (const auto &error = store_->detailError()) {
    // the service's words, as long as a message can reasonably be
    error_->setMessage(boundedOneLine(*error, kLongTextCharacters).shown);
    body_->setCurrentWidget(errorPage_);
  } else {
    body_->setCurrentWidget(loading_);
  }
  // One bar per shown ticket: it ends with the detail (another ticket selected, the pane closed),
  // so the next ticket starts with an empty note and no message; a detail replaced in place keeps it.
  const bool barWanted = detail && userCanChange_ && !store_->readOnly();
  // The bar is made after showTicket(), which has already shown or hidden its place by the same
  // two conditions: the user's right and the store's read-only state.
  if (barWanted && !actionBar_) {
    actionBar_ = new TicketActions(store_, actions_);
    actions_->layout()->addWidget(actionBar_);
    keepFocusOrderOfTheLayout();
  } else if (!barWanted && actionBar_) {
    // Gone from the screen now (its sheets close with it), deleted later: this runs inside the
    // store's notification, whose other listeners may be the bar's own.
    actionBar_->hide();
    actionBar_->deleteLater();
    // Cleared at once, although the widget lives until the event loop deletes it, so that a later
    // refresh makes a new bar and does not use the dying one.
    actionBar_ = nullptr;
  }
}

void TicketDetail::keepFocusOrderOfTheLayout() {
  // A new bar joins the focus chain at its end, after the timeline's tiles that an earlier ticket
  // left to be reused; Tab must reach it where it stands, between the facts and the timeline.
  QList<QWidget *> barStops;
  // Starts after the bar and stops at the first widget outside it. The stops are collected before
  // any is moved, because setTabOrder() changes the chain this loop walks.
  for (QWidget *w = actionBar_->nextInFocusChain(); actionBar_->isAncestorOf(w); w = w->nextInFocusChain()) {
    if (w->focusPolicy() & Qt::TabFocus)
      barStops << w;
  }
  // (the resolution's last stop: its button that shows the whole text)
  QWidget *previous = resolution_->showWhole();
  // Links the stops one after another: for stops a, b and c the order becomes the resolution's
  // button, a, b, c, which keeps their order within the bar.
  for (QWidget *stop : barStops) {
    QWidget::setTabOrder(previous, stop);
    previous = stop;
  }
}

TicketActions *TicketDetail::actionBar() const {
  return actionBar_;
}

// Puts a bounded text into a label and, if something was cut, the rest within reach. `whole` is a
// function so that a long text is put together only when it is needed; it is called before
// showCut() returns, so callers may capture by reference.
void TicketDetail::showCut(MorvelLabel *place, const BoundedText &bounded,
                           const std::function<QString()> &whole) {
  place->setText(bounded.shown);
  if (bounded.cut) {
    const QString all = whole();
    // The tip has a bound of its own, larger texts being cut again there, while the accessible
    // name gets the text in full.
    place->setToolTip(morvelPlainToolTip(boundedOneLine(all, kToolTipCharacters).shown));
    place->setAccessibleName(all);
  } else {
    // The label may still carry the tip and the name of a longer text shown earlier, which would
    // then describe the wrong value.
    place->setToolTip({});
    place->setAccessibleName({});
  }
}

void TicketDetail::showTicket(const Ticket &ticket) {
  showCut(subject_, boundedOneLine(ticket.subject()),
          [&] { return whole_.subject.of(ticket.subject(), true); });

  state_->setState(ticket.state());
  source_->setSource(ticket.source());
  const int networks = store_->sameFaultNetworks(ticket);
  // With one network there is nothing to compare, so the badge is hidden; from 2 on it shows the
  // number.
  sameFault_->setVisible(networks > 1);
  if (networks > 1) {
    sameFault_->setLabel(ticket_texts::sameFault(networks));
  }

  // Texts of the service: cut to the place before they are laid out.
  auto fromService = [](const Fact &f, bool shown, const std::string &raw, WholeText &whole) {
    // A hidden row keeps its old value, which does no harm because the value is written again
    // whenever the row is shown.
    f.row->setVisible(shown);
    if (shown)
      showCut(f.value, boundedOneLine(raw), [&] { return whole.of(raw, true); });
  };
  // Texts put together here, of parts that may come from the service (a channel's name).
  auto composed = [](const Fact &f, bool shown, const QString &text) {
    f.row->setVisible(shown);
    if (shown)
      showCut(f.value, boundedOneLine(text), [&] { return wholeOneLineText(text); });
  };
  // The network's id stands in for a missing name, so this row is never hidden.
  fromService(network_, true, ticket.tenantname().empty() ? ticket.tenantid() : ticket.tenantname(),
              whole_.network);
  composed(topic_, true, topicLabel(ticket));
  composed(group_, true,
           ticket.group().empty() ? ticket_texts::notRoutedYet()
                                  : store_->groupName(QString::fromStdString(ticket.group())));
  fromService(assignee_, !ticket.assignee().empty(), ticket.assignee(), whole_.assignee);
  composed(opened_, true, openedText(ticket));
  composed(updated_, true, dateTimeText(ticket.updatedat()));
  // A timestamp that is not set reads as 0 seconds, which here means that the ticket has not been
  // closed.
  composed(closed_, ticket.resolvedat().seconds() != 0, dateTimeText(ticket.resolvedat()));
  fromService(incident_, !ticket.incidentkey().empty(), ticket.incidentkey(), whole_.incident);

  description_->setText(ticket.description());
  resolutionBox_->setVisible(!ticket.resolution().empty());
  resolution_->setText(ticket.resolution());

  const bool mayChange = userCanChange_ && !store_->readOnly();
  // Exactly one of the two is visible: the place of the action bar or the read-only notice.
  actions_->setVisible(mayChange);
  readOnly_->setVisible(!mayChange);

  showEvents(ticket);
}

// Brings order_ up to date and tells the timeline how many entries it has. A refresh that leaves
// the id, the version and the number of events as they were keeps the order and the expanded
// entries.
void TicketDetail::showEvents(const Ticket &ticket) {
  const bool sameTicket = ticket.id() == shownId_;
  if (!sameTicket || ticket.version() != shownVersion_ || ticket.events_size() != shownEvents_) {
    // order_ maps a position in the timeline to an index in the ticket. Events with the times 30,
    // 10 and 20 give 1, 2, 0, so the first tile shows event 1. The events themselves are not moved
    // or copied.
    order_.resize(std::size_t(ticket.events_size()));
    for (int i = 0; i < ticket.events_size(); ++i)
      order_[std::size_t(i)] = i;
    // the service may send them in any order; the timeline reads oldest first
    const auto &events = ticket.events();
    // A stable sort keeps events of the same time in the order the service sent them, so they do
    // not swap places between refreshes.
    std::stable_sort(order_.begin(), order_.end(),
                     [&events](int a, int b) { return timeOf(events[a]) < timeOf(events[b]); });
    // an event asked for whole may stand elsewhere now
    expanded_.clear();
  }
  noEvents_->setVisible(order_.empty());
  if (!sameTicket) {
    // Another ticket: nothing measured or expanded of the last one holds.
    expanded_.clear();
    shownId_ = ticket.id();
    shownVersion_ = ticket.version();
    shownEvents_ = ticket.events_size();
    timeline_->reset(int(order_.size()));
    return;
  }
  // The same ticket, pushed or changed: the tiles in view show its events again, and what was
  // measured of the others stays until they come into view.
  shownVersion_ = ticket.version();
  shownEvents_ = ticket.events_size();
  // Called even if the number is the same, as the text of an event may have changed with the
  // version.
  timeline_->setCount(int(order_.size()));
}

// Turns a timeline position into an event of the store's current detail, or null if there is none.
// The pointer refers into that detail, so it must be used at once and not kept across a change of
// the store.
const TicketEvent *TicketDetail::eventAt(int index) const {
  if (!store_ || !store_->detail() || index < 0 || index >= int(order_.size()))
    return nullptr;
  const Ticket &ticket = *store_->detail();
  const int at = order_[std::size_t(index)];
  // order_ may still describe the previous detail if a tile asks before refresh() has run; an
  // index past the end of a shorter list gives null.
  return at < ticket.events_size() ? &ticket.events(at) : nullptr;
}

} // namespace norvale
