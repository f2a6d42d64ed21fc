#include "desk/ui/inbox/inbox_screen.h"

#include "desk/state/desk_texts.h"
#include "desk/ui/shared_texts.h"

#include "desk/state/app_commands.h"
#include "desk/state/desk_preferences.h"
#include "desk/state/desk_store.h"
#include "desk/state/detached.h"
#include "desk/state/format.h"
#include "desk/state/rules.h"
#include "desk/state/state_filter.h"
#include "desk/ui/inbox/inbox_texts.h"
#include "desk/ui/inbox/subject_cell.h"
#include "desk/ui/presence/desktop_presence.h"
#include "desk/ui/ticket/source_badge.h"
#include "desk/ui/ticket/state_badge.h"
#include "desk/ui/ticket/ticket_detail.h"
#include "kit/morvel_content_background.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_flow_layout.h"
#include "kit/morvel_label.h"
#include "kit/morvel_search_field.h"
#include "kit/morvel_segmented.h"
#include "kit/morvel_select.h"
#include "kit/morvel_split_pane.h"
#include "platform/outside_text.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace norvale {

using namespace morvel::care::v1;

namespace {

constexpr int kRowHeight = 40;
constexpr int kSelectWidth = 170;
constexpr int kSearchWidth = 220;
constexpr qreal kDetailWidth = 480;
constexpr qreal kMinDetailWidth = 320;

MorvelTextStyle bodyStyle(const QWidget *w) {
  return MorvelText::body(w);
}

QWidget *textCell(QWidget *reuse, const QString &text, MorvelLabel::StyleFn style = bodyStyle) {
  auto *label = morvelReuse<MorvelLabel>(reuse, QString(), std::move(style));
  if (label->wraps())
    label->setWrap(false); // a cell has one line
  label->setText(text);
  return label;
}

// The widest badge of a kind: a state or a source is never cut, while the subject takes the room
// that is left.
template <typename Badge, typename Value> qreal widestBadge(int first, int last) {
  int widest = 0;
  for (int v = first; v <= last; ++v)
    widest = std::max(widest, Badge(static_cast<Value>(v)).sizeHint().width());
  return widest;
}

// A badge column as wide as its widest badge, with the cell's padding on both sides.
template <typename Badge, typename Value> qreal badgeColumnWidth(int first, int last) {
  return widestBadge<Badge, Value>(first, last) + 2 * 8;
}

// The width of `letters` average letters of the body font: how much of a name or a subject must
// show for it to read.
qreal letters(const QWidget *w, int letters) {
  return QFontMetricsF(MorvelText::body(w).font).averageCharWidth() * letters;
}

// Rows grow with the person's text size, and hold the subject's two lines however large its text.
int rowHeight() {
  const qreal twoLines =
      MorvelText::body(nullptr).lineHeightPx() + MorvelText::caption(nullptr).lineHeightPx();
  return std::max(MorvelText::scaled(kRowHeight), int(std::ceil(twoLines)) + 8);
}

qreal widestText(const QFont &font, const QStringList &texts) {
  const QFontMetricsF metrics(font);
  qreal widest = 0;
  for (const QString &text : texts)
    widest = std::max(widest, metrics.horizontalAdvance(text));
  return widest;
}

} // namespace

InboxScreen::InboxScreen(DeskStore *store, bool userCanChange, AppCommands *commands,
                         std::shared_ptr<Clock> clock, QWidget *parent)
    : QWidget(parent), store_(store), userCanChange_(userCanChange), commands_(commands),
      clock_(std::move(clock)), wallClock_([] { return QDateTime::currentDateTimeUtc(); }),
      pacer_(clock_, [this] { refresh(); }) {
  setObjectName(QStringLiteral("inbox"));
  useMorvelContentBackground(this);
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  root_->setSpacing(0);

  column_ = new QWidget(this);
  column_->setObjectName(QStringLiteral("inbox-list"));
  auto *column = new QVBoxLayout(column_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto *bar = new QWidget(column_);
  bar->setObjectName(QStringLiteral("filter-bar"));
  buildFilterBar(bar);
  column->addWidget(bar);

  countLine_ = new MorvelLabel(
      {}, [](const QWidget *w) { return MorvelText::caption(w); }, column_);
  countLine_->setObjectName(QStringLiteral("count-line"));
  countLine_->setContentsMargins(12, 0, 12, 6);
  column->addWidget(countLine_);

  list_ = new QStackedWidget(column_);
  loading_ = new MorvelEmpty(inbox_texts::loadingTickets(), true, list_);
  loading_->setObjectName(QStringLiteral("inbox-loading"));
  list_->addWidget(loading_);
  notLoaded_ = new MorvelEmpty(inbox_texts::noTicketsLoaded(), false, list_);
  notLoaded_->setObjectName(QStringLiteral("inbox-not-loaded"));
  list_->addWidget(notLoaded_);
  table_ = new TicketTable(
      columns(), [](const TicketPtr &ticket) { return QString::fromStdString(ticket->id()); }, list_);
  table_->setObjectName(QStringLiteral("inbox-table"));
  table_->setRowHeight(rowHeight());
  table_->setColumnsChoosable(true);
  table_->setOnColumnsChosen([this](const QHash<QString, bool> &choices) {
    if (preferences_)
      preferences_->setInboxColumnChoices(choices);
  });
  table_->setEmptyText(inbox_texts::noTicketsHere());
  table_->setOnSelect([this](const QSet<QString> &keys) {
    if (!store_)
      return;
    std::optional<QString> id;
    if (!keys.isEmpty())
      id = *keys.constBegin();
    // Choosing the open ticket again (a second click, Down on the last row held) would only fetch
    // what is on screen once more; a ticket still loading or failed to load is fetched again.
    if (id && id == store_->selectedId() && store_->detail())
      return;
    startDetached(store_->select(id));
  });
  table_->setOnColumnsResized([this](const QHash<QString, qreal> &widths) {
    if (!preferences_)
      return;
    QHash<QString, int> kept;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
      kept.insert(it.key(), qRound(it.value()));
    preferences_->setInboxColumnWidths(kept);
  });
  table_->installEventFilter(this);
  list_->addWidget(table_);
  column->addWidget(list_, 1);
  root_->addWidget(column_);

  setTabOrder(search_, table_);

  connect(store, &DeskStore::ticketStored, this,
          [this](const TicketPtr &before, const TicketPtr &after) { stored_.emplace_back(before, after); });
  connect(store, &DeskStore::changed, this, [this] {
    // What the person asked for (filters, a search's answer, a ticket opened) shows on the next turn;
    // pushed tickets wait for the frame, however many arrive in it.
    if (store_->listRevision() != rowsRevision_ || store_->selectedId() != shownSelection_)
      pacer_.requestNow();
    else
      pacer_.request();
  });
  refresh();
  scheduleAgeRefresh();
  if (commands_)
    commands_->bind(Cmd::search, this, [this] { focusSearch(); });
}

InboxScreen::~InboxScreen() {
  keepDetailWidth();
  // a newer inbox may have taken the command over already; then this changes nothing
  if (commands_)
    commands_->unbind(Cmd::search, this);
}

void InboxScreen::buildFilterBar(QWidget *bar) {
  auto *flow = new MorvelFlowLayout(10, 8, bar);
  flow->setContentsMargins(12, 10, 12, 8);

  stateFilter_ = new MorvelSegmented<StateFilter>(bar);
  stateFilter_->setObjectName(QStringLiteral("state-filter"));
  stateFilter_->setOnChanged([this](const StateFilter &filter) {
    if (store_)
      store_->setFilters({.state = filter});
  });
  flow->addWidget(stateFilter_);

  // Where the five segments do not fit beside the detail, the same choice as a drop-down: every
  // filter still reads whole, one click away.
  compactStateFilter_ = new MorvelSelect<StateFilter>(bar);
  compactStateFilter_->setObjectName(QStringLiteral("state-filter-compact"));
  compactStateFilter_->setBoxWidth(kSelectWidth);
  compactStateFilter_->setOnChanged([this](const StateFilter &filter) {
    if (store_)
      store_->setFilters({.state = filter});
  });
  compactStateFilter_->hide();
  flow->addWidget(compactStateFilter_);
  bar->installEventFilter(this);
  filterBar_ = bar;

  tenantFilter_ = new MorvelSelect<QString>(bar);
  tenantFilter_->setObjectName(QStringLiteral("tenant-filter"));
  tenantFilter_->setPlaceholder(shared_texts::choose());
  tenantFilter_->setBoxWidth(kSelectWidth);
  tenantFilter_->setOnChanged([this](const QString &tenant) {
    if (store_)
      store_->setFilters({.tenant = tenant});
  });
  flow->addWidget(tenantFilter_);

  groupFilter_ = new MorvelSelect<QString>(bar);
  groupFilter_->setObjectName(QStringLiteral("group-filter"));
  groupFilter_->setPlaceholder(shared_texts::choose());
  groupFilter_->setBoxWidth(kSelectWidth);
  groupFilter_->setOnChanged([this](const QString &groupId) {
    if (store_)
      store_->setFilters({.groupId = groupId});
  });
  flow->addWidget(groupFilter_);

  search_ = new MorvelSearchField(inbox_texts::searchTickets(), kSearchWidth, bar);
  search_->setObjectName(QStringLiteral("search"));
  search_->setAccessibleName(inbox_texts::searchTickets());
  search_->setOnChanged([this](const QString &text) {
    if (store_ && !syncingSearch_)
      store_->setFilters({.text = text});
  });
  search_->lineEdit()->installEventFilter(this);
  flow->addWidget(search_);

  setTabOrder(stateFilter_, compactStateFilter_);
  setTabOrder(compactStateFilter_, tenantFilter_);
  setTabOrder(tenantFilter_, groupFilter_);
  setTabOrder(groupFilter_, search_);
}

QList<MorvelColumn<TicketPtr>> InboxScreen::columns() {
  using Column = MorvelColumn<TicketPtr>;
  auto column = [](const QString &key, const QString &label,
                   std::function<QWidget *(const TicketPtr &, QWidget *)> cell, std::optional<qreal> width,
                   int flex, std::function<qreal(const QWidget *)> contentWidth, int giveWay) {
    Column c;
    c.key = key;
    c.label = label;
    c.cell = std::move(cell);
    c.width = width;
    c.flex = flex;
    c.contentWidth = std::move(contentWidth);
    c.giveWay = giveWay;
    return c;
  };
  // In a narrow window the columns give way in this order; ticket, subject and state always stay.
  enum GiveWay { stays = 0, sourceFirst, topicNext, ageNext, groupNext, networkLast };
  const auto strong = [](const QWidget *w) { return MorvelText::body(w, std::nullopt, 600); };
  const auto secondary = [](const QWidget *w) { return MorvelText::secondary(w); };
  QList<Column> columns;
  columns << column(
      QStringLiteral("id"), inbox_texts::columnTicket(),
      [strong](const TicketPtr &t, QWidget *reuse) { return textCell(reuse, oneLineText(t->id()), strong); },
      92, 1, [strong](const QWidget *w) { return widestText(strong(w).font, {QStringLiteral("T00000")}); },
      stays);
  columns << column(
      QStringLiteral("tenant"), inbox_texts::columnNetwork(),
      [](const TicketPtr &t, QWidget *reuse) {
        return textCell(reuse, oneLineText(t->tenantname().empty() ? t->tenantid() : t->tenantname()));
      },
      std::nullopt, 2, [](const QWidget *w) { return letters(w, 12); }, networkLast);
  columns << column(
      QStringLiteral("topic"), inbox_texts::columnTopic(),
      [](const TicketPtr &t, QWidget *reuse) { return textCell(reuse, oneLineText(topicLabel(*t))); }, 190, 1,
      [](const QWidget *w) {
        QStringList topics;
        Ticket ticket;
        for (int topic = TicketTopic_MIN; topic <= TicketTopic_MAX; ++topic) {
          ticket.set_topic(static_cast<TicketTopic>(topic));
          topics << topicLabel(ticket);
        }
        return widestText(MorvelText::body(w).font, topics);
      },
      topicNext);
  columns << column(
      QStringLiteral("subject"), inbox_texts::columnSubject(),
      [this](const TicketPtr &t, QWidget *reuse) -> QWidget * {
        auto *cell = morvelReuse<SubjectCell>(reuse);
        cell->setTicket(t, store_ ? store_->sameFaultNetworks(*t) : 1);
        cell->setChanged(isMarked(t));
        return cell;
      },
      std::nullopt, 5, [](const QWidget *w) { return letters(w, 28); }, stays);
  columns << column(
      QStringLiteral("source"), inbox_texts::columnFrom(),
      [](const TicketPtr &t, QWidget *reuse) -> QWidget * {
        auto *badge = morvelReuse<SourceBadge>(reuse, t->source());
        badge->setSource(t->source());
        return badge;
      },
      badgeColumnWidth<SourceBadge, TicketSource>(TicketSource_MIN, TicketSource_MAX), 1,
      [](const QWidget *) {
        return widestBadge<SourceBadge, TicketSource>(TicketSource_MIN, TicketSource_MAX);
      },
      sourceFirst);
  columns << column(
      QStringLiteral("state"), inbox_texts::columnState(),
      [](const TicketPtr &t, QWidget *reuse) -> QWidget * {
        auto *badge = morvelReuse<StateBadge>(reuse, t->state());
        badge->setState(t->state());
        return badge;
      },
      badgeColumnWidth<StateBadge, TicketState>(TicketState_MIN, TicketState_MAX), 1,
      [](const QWidget *) { return widestBadge<StateBadge, TicketState>(TicketState_MIN, TicketState_MAX); },
      stays);
  columns << column(
      QStringLiteral("group"), inbox_texts::columnGroup(),
      [this](const TicketPtr &t, QWidget *reuse) { return textCell(reuse, groupText(t->group())); },
      std::nullopt, 1, [](const QWidget *w) { return letters(w, 10); }, groupNext);
  columns << column(
      QStringLiteral("updated"), inbox_texts::columnUpdated(),
      [this, secondary](const TicketPtr &t, QWidget *reuse) {
        // a new ticket tells how long it has waited, any other how long ago it last changed
        const QString age = t->state() == TICKET_STATE_NEW
                                ? inbox_texts::openAge(ageText(t->openedat(), now_))
                                : ageText(t->updatedat(), now_);
        return textCell(reuse, age, secondary);
      },
      110, 1,
      [secondary](const QWidget *w) {
        // the longest ages a ticket shows for long: hours and minutes, or days
        return widestText(secondary(w).font, {inbox_texts::openAge(desk_texts::ageHoursMinutes(23, 59)),
                                              inbox_texts::openAge(desk_texts::ageDays(99))});
      },
      ageNext);
  return columns;
}

QString InboxScreen::groupText(const std::string &groupId) const {
  // the list leaves the cell of an unrouted ticket empty rather than saying "Not routed"
  if (groupId.empty() || !store_)
    return {};
  return oneLineText(store_->groupName(QString::fromStdString(groupId)));
}

void InboxScreen::setWallClock(WallClock wallClock) {
  wallClock_ = std::move(wallClock);
  cellsStale_ = true;
  refresh();
}

void InboxScreen::focusSearch() {
  search_->setFocus(Qt::ShortcutFocusReason);
}

void InboxScreen::refresh() {
  if (!store_ || store_->disposed())
    return;
  now_ = wallClock_();
  refreshFilters();
  refreshList();
  placeDetail();
}

void InboxScreen::refreshFilters() {
  MorvelSegmented<StateFilter>::Options states;
  for (const StateFilter filter : StateFilter::values())
    states.emplace_back(filter, filter.label());
  compactStateFilter_->set(states, store_->state());
  stateFilter_->set(std::move(states), store_->state());

  // The options are made again only when the networks or the groups changed; a keystroke or a pushed
  // ticket of a known network leaves them as they are.
  if (tenantsRevision_ != store_->tenantsRevision()) {
    tenantsRevision_ = store_->tenantsRevision();
    MorvelSelect<QString>::Options tenants{{QString(), inbox_texts::allNetworks()}};
    for (const TenantName &tenant : store_->tenants())
      tenants.emplace_back(tenant.id, oneLineText(tenant.name));
    tenantFilter_->set(std::move(tenants), store_->tenant());
  } else if (tenantFilter_->value() != store_->tenant()) {
    tenantFilter_->setValue(store_->tenant());
  }

  // Groups change with a reload, which also makes the list anew.
  if (groupsRevision_ != store_->listRevision()) {
    groupsRevision_ = store_->listRevision();
    MorvelSelect<QString>::Options groups{{QString(), inbox_texts::allGroups()},
                                          {DeskStore::kNotRouted, desk_texts::notRouted()}};
    for (const auto &group : store_->groups()) {
      const QString id = QString::fromStdString(group.id());
      groups.emplace_back(id, group.name().empty() ? oneLineText(group.id()) : oneLineText(group.name()));
    }
    groupFilter_->set(std::move(groups), store_->groupId());
  }

  // the group overview clears the search through the store; the field follows
  if (search_->text() != store_->text()) {
    syncingSearch_ = true;
    search_->setText(store_->text());
    syncingSearch_ = false;
  }
}

void InboxScreen::refreshList() {
  if (store_->loaded()) {
    if (listFilter_ && rowsRevision_ == store_->listRevision()) {
      followStoredTickets();
    } else {
      listFilter_ = store_->inboxFilter();
      rowsRevision_ = store_->listRevision();
      stored_.clear();
      if (std::exchange(cellsStale_, false)) {
        table_->setRows(store_->visible());
      } else {
        table_->editRows([this](std::vector<TicketPtr> &rows) {
          rows = store_->visible();
          TicketTable::Changed changed;
          changed.test = [this](const TicketPtr &row) { return showsOtherThanBefore(row); };
          return changed;
        });
      }
    }
    rememberRowsInView();
    const auto &selected = store_->selectedId();
    shownSelection_ = selected;
    table_->setSelected(selected ? QSet<QString>{*selected} : QSet<QString>{});
    list_->setCurrentWidget(table_);
  } else {
    list_->setCurrentWidget(store_->loadError() ? notLoaded_ : loading_);
  }
  refreshCountLine();
}

// The line tells how many of the desk's tickets are loaded, and, when the filters or a search list
// other tickets than exactly those, how many the list holds: "Showing 1000" above a list of twelve
// would count what nobody sees.
void InboxScreen::refreshCountLine() {
  const int loadedCount = int(store_->tickets().size());
  const bool cut = store_->loaded() && loadedCount < store_->total();
  countLine_->setVisible(cut);
  if (!cut)
    return;
  const qsizetype listed = qsizetype(table_->rows().size());
  countLine_->setText(listed == loadedCount
                          ? inbox_texts::showingCount(loadedCount, store_->total())
                          : inbox_texts::matchingCount(listed, loadedCount, store_->total()));
}

void InboxScreen::rememberRowsInView() {
  rowsInView_.clear();
  if (table_->rowHeight() <= 0)
    return;
  for (int i = table_->scrollOffset() / table_->rowHeight(); i < table_->rowCount(); ++i) {
    const MorvelTableRow *widget = table_->rowWidget(i);
    if (!widget)
      break;
    const TicketPtr &ticket = table_->rowAt(i);
    rowsInView_.insert(widget->key(),
                       {ticket, store_->sameFaultNetworks(*ticket), groupText(ticket->group())});
  }
}

bool InboxScreen::showsOtherThanBefore(const TicketPtr &row) const {
  const auto shown = rowsInView_.constFind(QString::fromStdString(row->id()));
  return shown == rowsInView_.cend() || shown->ticket != row ||
         shown->sameFault != store_->sameFaultNetworks(*row) || shown->group != groupText(row->group());
}

void InboxScreen::restyleRows() {
  cellsStale_ = true;
  pacer_.request();
}

void InboxScreen::followStoredTickets() {
  if (stored_.empty() && !cellsStale_)
    return;
  table_->editRows([this](std::vector<TicketPtr> &rows) {
    TicketTable::Changed changed;
    auto incidents = std::make_shared<std::unordered_set<std::string>>();
    for (const auto &[before, after] : std::exchange(stored_, {})) {
      if (InboxRows::apply(rows, *listFilter_, before, after))
        changed.keys.insert(QString::fromStdString(after->id()));
      // the other tickets of both incidents count their networks anew
      if (before && !before->incidentkey().empty())
        incidents->insert(before->incidentkey());
      if (!after->incidentkey().empty())
        incidents->insert(after->incidentkey());
    }
    // asked of the rows in view only: an incident may span every loaded ticket; their count of
    // networks is all that changed in them
    if (!incidents->empty()) {
      changed.test = [incidents](const TicketPtr &row) {
        return !row->incidentkey().empty() && incidents->count(row->incidentkey()) > 0;
      };
      changed.testColumns = {QStringLiteral("subject")};
    }
    changed.all = std::exchange(cellsStale_, false);
    return changed;
  });
}

void InboxScreen::placeDetail() {
  const bool selected = store_->selectedId().has_value();
  if (selected == bool(splitPane_))
    return;
  // Moving the list between the split pane and this screen takes the keyboard focus from it; a user
  // who opened a ticket from the keyboard keeps working the list.
  QWidget *focus = window()->focusWidget();
  const bool focusInList = focus && column_->isAncestorOf(focus);
  if (selected) {
    detail_ = new TicketDetail(store_, userCanChange_);
    const std::optional<int> keptWidth = desktop_ ? desktop_->preferences()->detailWidth() : std::nullopt;
    splitPane_ =
        new MorvelSplitPane(column_, detail_, keptWidth.value_or(kDetailWidth), kMinDetailWidth, this);
    splitPane_->setObjectName(QStringLiteral("inbox-split"));
    root_->addWidget(splitPane_);
    column_->show();
    detail_->show();
  } else {
    keepDetailWidth();
    column_->setParent(this);
    root_->addWidget(column_);
    column_->show();
    // the store may still be announcing the change that closed the pane: let it finish first
    splitPane_->hide();
    splitPane_->deleteLater();
    splitPane_ = nullptr;
    detail_ = nullptr;
  }
  if (focusInList)
    focus->setFocus(Qt::OtherFocusReason);
}

void InboxScreen::scheduleAgeRefresh() {
  ageTimer_ = clock_->startTimer(kAgeRefresh, [this] {
    cellsStale_ = true;
    refresh();
    scheduleAgeRefresh();
  });
}

void InboxScreen::setDesktop(DesktopPresence *desktop) {
  if (desktop_) {
    disconnect(desktop_, nullptr, this, nullptr);
  }
  desktop_ = desktop;
  setPreferences(desktop_ ? desktop_->preferences() : nullptr);
  if (desktop_) {
    const auto followMarks = [this] {
      if (desktop_ && desktop_->marks()) {
        connect(desktop_->marks(), &UnreadMarks::changed, this, &InboxScreen::restyleRows,
                Qt::UniqueConnection);
      }
      cellsStale_ = true;
      refresh();
    };
    connect(desktop_, &DesktopPresence::marksReplaced, this, followMarks);
    followMarks();
  }
}

void InboxScreen::setPreferences(DeskPreferences *preferences) {
  if (preferences_)
    disconnect(preferences_, nullptr, this, nullptr);
  preferences_ = preferences;
  if (!preferences_)
    return;
  QHash<QString, qreal> widths;
  const QHash<QString, int> kept = preferences_->inboxColumnWidths();
  for (auto it = kept.cbegin(); it != kept.cend(); ++it)
    widths.insert(it.key(), it.value());
  table_->setColumnWidths(widths);
  table_->setColumnChoices(preferences_->inboxColumnChoices());
  // a choice made elsewhere (the View menu, another inbox) shows here too
  connect(preferences_, &DeskPreferences::changed, this, &InboxScreen::followColumnChoices,
          Qt::UniqueConnection);
}

void InboxScreen::followColumnChoices() {
  if (preferences_)
    table_->setColumnChoices(preferences_->inboxColumnChoices());
}

bool InboxScreen::isMarked(const TicketPtr &ticket) const {
  return desktop_ && desktop_->marks() && desktop_->marks()->isMarked(*ticket);
}

// The width the user gave the detail, for the next time it opens, also after a restart.
void InboxScreen::keepDetailWidth() {
  if (desktop_ && splitPane_) {
    desktop_->preferences()->setDetailWidth(qRound(splitPane_->rememberedWidth()));
  }
}

void InboxScreen::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // (the screen takes its font before its table exists)
  if (table_ && (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange))
    table_->setRowHeight(rowHeight());
}

void InboxScreen::fitStateFilter() {
  const QMargins margins = filterBar_->layout()->contentsMargins();
  const bool fits =
      filterBar_->width() - margins.left() - margins.right() >= stateFilter_->sizeHint().width();
  if (fits == stateFilter_->isVisibleTo(filterBar_) && fits != compactStateFilter_->isVisibleTo(filterBar_))
    return;
  // the keyboard stays on the state filter when it changes its form
  const bool focused = stateFilter_->hasFocus() || compactStateFilter_->hasFocus();
  stateFilter_->setVisible(fits);
  compactStateFilter_->setVisible(!fits);
  if (focused)
    (fits ? static_cast<QWidget *>(stateFilter_) : compactStateFilter_)->setFocus(Qt::OtherFocusReason);
}

bool InboxScreen::eventFilter(QObject *watched, QEvent *event) {
  if (watched == filterBar_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
    fitStateFilter();
  if (event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  auto *key = static_cast<QKeyEvent *>(event);
  if (watched == search_->lineEdit() && key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
    table_->setFocus(Qt::TabFocusReason);
    if (table_->isVisible() && table_->currentIndex() < 0) {
      QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
      QCoreApplication::sendEvent(table_, &home);
    }
    return true;
  }
  if (watched == table_ && key->key() == Qt::Key_Escape && store_ && store_->selectedId()) {
    startDetached(store_->select(std::nullopt));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace norvale
