/*
 * Lays out a table of ticket counts, a row per group and a column per state filter, inside a
 * scroll area. A change of the store asks the pacer for refresh(), which works out the row ids,
 * takes a row for each from rowAt() and fills in the numbers. Apart from that, fitColumns()
 * decides from the viewport's width which columns show and leaves the answer in countShown_, where
 * rowAt() finds it for rows built later. A click on a number ends in open(), which sets the
 * store's filters and calls for the inbox.
 */
#include "desk/ui/groups/groups_screen.h"
#include "desk/ui/shared_texts.h"

#include "desk/state/desk_store.h"
#include "desk/state/state_filter.h"
#include "desk/ui/groups/count_cell.h"
#include "desk/ui/groups/groups_texts.h"
#include "kit/morvel_content_background.h"
#include "kit/morvel_editor_style.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_label.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_thin_line.h"
#include "platform/outside_text.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace norvale {

using namespace morvel::care::v1;

namespace {

// Shared by the spacer in the header, the name label of each row and the sum in fitColumns(); the
// headers stand over their counts only while all three agree.
constexpr int kNameWidth = 220;
constexpr int kPadding = 20;
// Room either side of a centred header or count.
constexpr int kCountGap = 8;
// The count columns in the order they give way for room (StateFilter order: open, waiting,
// resolved, not resolved, all); "Open" always stays.
constexpr int kGiveWay[] = {2, 3, 4, 1};

// The screen's own column headers; "Waiting" is shorter than the filter's label.
QString columnLabel(StateFilter filter) {
  switch (filter) {
  case StateFilter::open:
    return groups_texts::countOpen();
  case StateFilter::waiting:
    return groups_texts::countWaiting();
  case StateFilter::resolved:
    return groups_texts::countResolved();
  case StateFilter::notResolved:
    return groups_texts::countNotResolved();
  case StateFilter::all:
    break;
  }
  return groups_texts::countAll();
}

// The filter's name in the cells' view keys: "group-g7-notResolved".
QString keyName(StateFilter filter) {
  // These words go into object names, so they are fixed and untranslated, unlike the column
  // labels.
  switch (filter) {
  case StateFilter::open:
    return QStringLiteral("open");
  case StateFilter::waiting:
    return QStringLiteral("waiting");
  case StateFilter::resolved:
    return QStringLiteral("resolved");
  case StateFilter::notResolved:
    return QStringLiteral("notResolved");
  case StateFilter::all:
    break;
  }
  return QStringLiteral("all");
}

} // namespace

GroupsScreen::GroupsScreen(DeskStore *store, std::function<void()> openInbox, QWidget *parent)
    : QWidget(parent), store_(store), openInbox_(std::move(openInbox)),
      pacer_(Clock::system(), [this] { refresh(); }) {
  setObjectName(QStringLiteral("groups"));
  useMorvelContentBackground(this);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);

  auto *page = new QWidget();
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(0);
  auto *title = new MorvelLabel(
      shared_texts::byGroup(), [](const QWidget *w) { return MorvelText::title(w); }, page);
  column->addWidget(title);
  column->addSpacing(4);
  auto *hint = new MorvelLabel(
      groups_texts::clickANumber(), [](const QWidget *w) { return MorvelText::secondary(w); }, page);
  hint->setWrap(true);
  column->addWidget(hint);
  column->addSpacing(16);

  auto *header = new QWidget(page);
  header->setObjectName(QStringLiteral("groups-header"));
  auto *headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 6);
  headerRow->setSpacing(0);
  headerRow->addSpacing(kNameWidth);
  for (const StateFilter filter : StateFilter::values()) {
    auto *label = new MorvelLabel(
        columnLabel(filter),
        [](const QWidget *w) {
          return morvelResized(MorvelText::body(w, MorvelTheme::of(w).textSecondary), 11, 600);
        },
        header);
    label->setObjectName(QStringLiteral("col-") + keyName(filter));
    label->setWrap(false);
    label->setAlignment(Qt::AlignCenter);
    headerRow->addWidget(label, 1);
    headers_ << label;
    // Every column counts as shown until fitColumns() first runs, so that the rows built by the
    // refresh() below have an entry to read.
    countShown_ << true;
  }
  column->addWidget(header);
  column->addWidget(new MorvelThinLine(page));

  rowsColumn_ = new QVBoxLayout();
  rowsColumn_->setSpacing(0);
  // rowAt() takes the parent of new rows from this layout, so it has to be part of the page's
  // layout before the first refresh().
  column->addLayout(rowsColumn_);

  loading_ = new MorvelEmpty(shared_texts::loading(), true, page);
  loading_->setObjectName(QStringLiteral("groups-loading"));
  loading_->setMinimumHeight(120);
  column->addWidget(loading_);
  column->addStretch(1);

  scroll->setWidget(page);
  view_ = scroll;
  // The viewport's width is what limits the columns, so its resizes are watched, not those of the
  // page.
  view_->viewport()->installEventFilter(this);
  morvelPrepareScrollArea(scroll);

  connect(store, &DeskStore::changed, this, [this] { pacer_.request(); });
  // The first fill does not wait for the pacer, so the rows are there when the constructor
  // returns.
  refresh();
}

// The empty id comes first even when no ticket is unrouted, and `listed` keeps an id from getting
// two rows. With groups g1 and g2 in the store and loaded tickets naming g2 and g7, the result is
// "", g1, g2, g7.
QStringList GroupsScreen::rowIds(const DeskStore &store) {
  QStringList ids{QString()};
  QSet<QString> listed{QString()};
  for (const auto &group : store.groups()) {
    const QString id = QString::fromStdString(group.id());
    if (!listed.contains(id)) {
      listed.insert(id);
      ids << id;
    }
  }
  // groups that the group list lacks, in the order the loaded tickets name them; the counts tell
  // whether there are any, so the loaded tickets are walked only then
  const auto &counts = store.groupCounts();
  // The empty id is already in `listed`, so unrouted tickets alone do not cause the walk below.
  const bool unlisted = std::any_of(counts.keyBegin(), counts.keyEnd(),
                                    [&listed](const QString &id) { return !listed.contains(id); });
  if (!unlisted)
    return ids;
  for (const TicketPtr &ticket : store.tickets().values()) {
    if (ticket->group().empty())
      continue;
    const QString id = QString::fromStdString(ticket->group());
    if (!listed.contains(id)) {
      listed.insert(id);
      ids << id;
    }
  }
  return ids;
}

// Builds rows up to `index` and never removes one. The reference points into rows_, so it holds
// only until a later call appends another row.
GroupsScreen::Row &GroupsScreen::rowAt(int index) {
  while (rows_.size() <= index) {
    // The click handler keeps the row's position, not a group id, because refresh() may give the
    // same row to another group; open() looks the id up at the click.
    const int rowIndex = int(rows_.size());
    auto *widget = new QWidget(rowsColumn_->parentWidget());
    auto *line = new QVBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto *cells = new QHBoxLayout();
    cells->setSpacing(0);
    auto *name = new MorvelLabel(
        {}, [](const QWidget *w) { return MorvelText::body(w, std::nullopt, 600); }, widget);
    name->setFixedWidth(kNameWidth);
    name->setWrap(false);
    cells->addWidget(name);
    Row row{widget, name, {}, {}};
    for (const StateFilter filter : StateFilter::values()) {
      auto *cell = new CountCell(widget);
      connect(cell, &QAbstractButton::clicked, this, [this, rowIndex, filter] { open(rowIndex, filter); });
      cells->addWidget(cell, 1);
      // The cell is appended only below, so the size of `counts` is still this cell's own column:
      // 0 for the first, 1 for the second.
      cell->setVisible(countShown_.value(int(row.counts.size()), true));
      cell->setMinimumWidth(minimumCountWidth(int(row.counts.size())));
      row.counts << cell;
    }
    line->addLayout(cells);
    line->addWidget(new MorvelThinLine(widget));
    rowsColumn_->addWidget(widget);
    rows_.append(row);
  }
  return rows_[index];
}

void GroupsScreen::refresh() {
  if (!store_ || store_->disposed())
    return;
  const auto &counts = store_->groupCounts();
  const QStringList ids = rowIds(*store_);
  const QList<StateFilter> filters = StateFilter::values();
  for (int i = 0; i < ids.size(); ++i) {
    Row &row = rowAt(i);
    const QString &id = ids[i];
    row.groupId = id;
    const QString name = oneLineText(store_->groupName(id));
    row.widget->setObjectName(QStringLiteral("group-row-") + id);
    row.name->setText(name);
    // A group without counts yields an empty map here, and so a 0 in each column.
    const auto perState = counts.value(id);
    for (int f = 0; f < filters.size(); ++f) {
      // A column adds up all states its filter matches: with 2 tickets in one matching state and 3
      // in another it shows 5. One state can count in several columns.
      int n = 0;
      for (auto it = perState.cbegin(); it != perState.cend(); ++it) {
        if (filters[f].matches(it.key()))
          n += it.value();
      }
      // The accent is kept for open tickets that nobody has routed; a 0 there falls through to the
      // zero emphasis like any other.
      CountCell::Emphasis emphasis = CountCell::Emphasis::none;
      if (filters[f] == StateFilter::open && n > 0 && id.isEmpty())
        emphasis = CountCell::Emphasis::accent;
      else if (n == 0)
        emphasis = CountCell::Emphasis::zero;
      const QString spoken = id.isEmpty() ? groups_texts::spokenRowCount(columnLabel(filters[f]), name, n)
                                          : groups_texts::spokenGroupCount(columnLabel(filters[f]), name, n);
      CountCell *cell = row.counts[f];
      cell->setObjectName(QStringLiteral("group-") + id + QStringLiteral("-") + keyName(filters[f]));
      cell->setCount(n, emphasis, spoken);
    }
    // A reused row may have been hidden by an earlier refresh with fewer groups.
    row.widget->show();
  }
  // Surplus rows are hidden and kept for reuse: after a drop from 5 ids to 3, rows 3 and 4
  // disappear.
  for (int i = int(ids.size()); i < rows_.size(); ++i)
    rows_[i].widget->hide();
  loading_->setVisible(!store_->loaded());
}

int GroupsScreen::minimumCountWidth(int column) const {
  if (column < 0 || column >= headers_.size())
    return 0;
  MorvelLabel *header = headers_[column];
  // Storing the width as int cuts off its fraction, which the extra pixel in the result makes up
  // for. A header 50.6 px wide, wider than the digits, gives 50 + 16 + 1 = 67, enough for the 66.6
  // it needs.
  const int words = QFontMetricsF(header->textStyle().font).horizontalAdvance(header->text());
  const int count = QFontMetricsF(MorvelText::headline(this).font).horizontalAdvance(QStringLiteral("0000"));
  return std::max(words, count) + 2 * kCountGap + 1;
}

void GroupsScreen::fitColumns() {
  if (!view_)
    return; // the screen takes its font before its page exists
  // the room the scrolling place gives, not the page's, which the minimums below may widen
  const int room = view_->viewport()->width() - 2 * kPadding - kNameWidth;
  // Each pass starts with all columns shown, so widening the window brings hidden ones back.
  QList<bool> shown(headers_.size(), true);
  int needed = 0;
  for (int c = 0; c < headers_.size(); ++c)
    needed += minimumCountWidth(c);
  // Takes columns away until the rest fit. A viewport of 600 leaves 600 - 40 - 220 = 340; five
  // columns of 70 need 350, so "Resolved" goes and the remaining 280 fit. "Open" is not in the
  // list and stays even when it alone is too wide.
  for (int c : kGiveWay) {
    if (needed <= room)
      break;
    shown[c] = false;
    needed -= minimumCountWidth(c);
  }
  // Stored for rows that rowAt() builds after this pass; the loop below reaches only those that
  // exist.
  countShown_ = shown;
  // A header and the counts under it share one minimum, so that the rows' equal shares stay lined
  // up under the header's.
  for (int c = 0; c < headers_.size(); ++c) {
    const int minimum = minimumCountWidth(c);
    headers_[c]->setMinimumWidth(minimum);
    headers_[c]->setVisible(shown[c]);
    for (Row &row : rows_) {
      row.counts[c]->setMinimumWidth(minimum);
      row.counts[c]->setVisible(shown[c]);
    }
  }
}

// Only looks on: the event still goes to the viewport, whose new width is already in place when it
// arrives.
bool GroupsScreen::eventFilter(QObject *watched, QEvent *event) {
  if (view_ && watched == view_->viewport() && event->type() == QEvent::Resize)
    fitColumns();
  return QWidget::eventFilter(watched, event);
}

// The column minimums are measured from text and font, so they have to be worked out again.
void GroupsScreen::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange ||
      event->type() == QEvent::LanguageChange)
    fitColumns();
}

void GroupsScreen::open(int row, StateFilter filter) {
  // Rows are never removed, so a position caught by a click handler stays in range; the store,
  // however, may be gone.
  if (!store_ || row >= rows_.size())
    return;
  // The row of the tickets without a group lists exactly those.
  const QString &groupId = rows_[row].groupId;
  store_->showGroup(groupId.isEmpty() ? DeskStore::kNotRouted : groupId, filter);
  if (openInbox_)
    openInbox_();
}

} // namespace norvale
