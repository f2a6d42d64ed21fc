/*
 * Offers commands, saved views, groups, networks and tickets in one searchable list. The local
 * entries are collected once, when the sheet is built; each keystroke ranks them anew and starts a
 * ticket search, whose answers lead to another rebuild. rebuild() merges both into rows identified
 * by their key, and choosing a row closes the sheet with that key. The keyboard focus stays in the
 * text field, so an event filter there moves the list's current row.
 */
#include "desk/ui/palette/palette_sheet.h"

#include "desk/state/desk_store.h"
#include "desk/state/desk_views.h"
#include "desk/state/rules.h"
#include "desk/ui/palette/palette_row_delegate.h"
#include "desk/ui/palette/palette_texts.h"
#include "kit/morvel_app.h"
#include "kit/morvel_editor_style.h"
#include "kit/morvel_form_row.h"
#include "kit/morvel_label.h"
#include "kit/morvel_sheet.h"
#include "kit/morvel_text_field.h"
#include "platform/outside_text.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace norvale {

namespace {

constexpr int kSheetWidth = 600;
// Sets the list's visible height and, less one, the step of Page Up and Page Down.
constexpr int kListRows = 10;

QString kindLabel(PaletteEntry::Kind kind) {
  switch (kind) {
  case PaletteEntry::Kind::command:
    return palette_texts::kindCommand();
  case PaletteEntry::Kind::view:
    return palette_texts::kindView();
  case PaletteEntry::Kind::group:
    return palette_texts::kindGroup();
  case PaletteEntry::Kind::tenant:
    return palette_texts::kindNetwork();
  case PaletteEntry::Kind::ticket:
    return palette_texts::kindTicket();
  }
  // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
  // when a new kind is not handled.
  return {};
}

// The side text of a ticket: its subject and state, from the service, made one plain line.
QString ticketDetail(const morvel::care::v1::Ticket &ticket) {
  // The subject is cleaned before it is shortened, so the limit applies to the characters as
  // shown, and the state is added after the cut.
  return shortenedText(oneLineText(ticket.subject()), 120) + QStringLiteral(" · ") +
         stateLabel(ticket.state());
}

PaletteEntry ticketEntry(const morvel::care::v1::Ticket &ticket) {
  const QString id = oneLineText(ticket.id());
  // The key carries the id as the service sent it, because the ticket is looked up by it later;
  // only the title uses the cleaned id.
  return {PaletteEntry::Kind::ticket, QStringLiteral("ticket:") + QString::fromStdString(ticket.id()), id,
          ticketDetail(ticket)};
}

} // namespace

// "&Route…" gives "command:Route…". DeskPalette::run() builds the same key to find the command
// again, so both must go through here. The key follows the label's wording: a translated or
// renamed command has another key, and two commands with one label share theirs.
QString PaletteSources::commandKey(const QAction &command) {
  QString label = command.text();
  label.remove(QLatin1Char('&'));
  return QStringLiteral("command:") + label;
}

std::vector<PaletteEntry> PaletteSources::localEntries() const {
  std::vector<PaletteEntry> entries;
  for (const QPointer<QAction> &command : commands) {
    // The pointer is guarded, as an action may have been destroyed since the list was made.
    // Commands that cannot run now are left out, and run() checks the enabled state once more.
    if (command && command->isEnabled() && command->isVisible() && !command->text().isEmpty()) {
      QString label = command->text();
      label.remove(QLatin1Char('&'));
      entries.push_back({PaletteEntry::Kind::command, commandKey(*command), label,
                         command->shortcut().toString(QKeySequence::NativeText)});
    }
  }
  if (views) {
    const QList<SavedView> &saved = views->views();
    const QList<ViewCount> &counts = views->counts();
    for (qsizetype i = 0; i < saved.size(); ++i) {
      // value() gives a default count when there are fewer counts than views, where indexing would
      // read past the end. A count of 100 marked atLeast shows as "100+".
      const ViewCount count = counts.value(i);
      entries.push_back({PaletteEntry::Kind::view, QStringLiteral("view:") + saved[i].name, saved[i].name,
                         QString::number(count.count) + (count.atLeast ? QStringLiteral("+") : QString())});
    }
  }
  if (store) {
    for (const DeskStore::Group &group : store->groups()) {
      const QString id = QString::fromStdString(group.id());
      entries.push_back({PaletteEntry::Kind::group, QStringLiteral("group:") + id,
                         oneLineText(store->groupName(id)), QString()});
    }
    for (const TenantName &tenant : store->tenants()) {
      entries.push_back({PaletteEntry::Kind::tenant, QStringLiteral("tenant:") + tenant.id,
                         oneLineText(tenant.name), QString()});
    }
    // Tickets chosen lately are offered again without asking the service.
    if (views) {
      for (const QString &key : views->recent()) {
        if (key.startsWith(QLatin1String("ticket:"))) {
          // 7 is the length of "ticket:". A recent ticket that the store does not hold is skipped.
          if (const TicketPtr ticket = store->tickets().find(key.mid(7).toStdString())) {
            entries.push_back(ticketEntry(*ticket));
          }
        }
      }
    }
  }
  return entries;
}

// local_ and search_ are built from sources_, so the class has to declare sources_ before them:
// members are initialised in the order of declaration.
PaletteSheet::PaletteSheet(PaletteSources sources, QWidget *parent)
    : QWidget(parent), sources_(std::move(sources)), local_(sources_.localEntries()),
      search_(sources_.store ? sources_.store->api() : nullptr) {
  setObjectName(QStringLiteral("palette"));
  auto *body = new QWidget(this);
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  field_ = new MorvelTextField(body);
  field_->setObjectName(QStringLiteral("palette-field"));
  field_->setPlaceholder(palette_texts::fieldPlaceholder());
  field_->setAutofocus(true);
  nameMorvelControl(field_, palette_texts::fieldName(), field_->placeholder());
  field_->setOnChanged([this](const QString &) { typed(); });
  // The list never takes the focus, so its navigation keys arrive at the line edit and are picked
  // up there by eventFilter().
  field_->lineEdit()->installEventFilter(this);
  column->addWidget(field_);

  list_ = new QListWidget(body);
  list_->setObjectName(QStringLiteral("palette-results"));
  list_->setAccessibleName(palette_texts::resultsName());
  list_->setItemDelegate(new PaletteRowDelegate(list_));
  list_->setUniformItemSizes(true);
  // A click on a row must not take the typing focus out of the field.
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Ten rows of 34 and 4 more make 344, so the sheet keeps its height however many rows match.
  list_->setFixedHeight(PaletteRowDelegate::kRowHeight * kListRows + 4);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  morvelPrepareScrollArea(list_, &MorvelPalette::window);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
    // chooseCurrent() reads the list's current row, so the clicked one is made current first.
    list_->setCurrentItem(item);
    chooseCurrent();
  });
  column->addWidget(list_);

  auto *status = new MorvelLabel(
      QString(), [](const QWidget *w) { return MorvelText::caption(w, MorvelTheme::of(w).textSecondary); },
      body);
  status->setObjectName(QStringLiteral("palette-status"));
  status_ = status;
  column->addWidget(status_);

  auto *sheet = new MorvelSheet(palette_texts::goTo(), QString(), body, {}, kSheetWidth, this);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(sheet);

  // Connected and called last, because rebuild() uses the field, the list and the status label.
  // The first call fills the list before anything is typed.
  connect(&search_, &PaletteTicketSearch::changed, this, &PaletteSheet::rebuild);
  rebuild();
}

void PaletteSheet::typed() {
  // A keystroke gives up the row the user had moved to. The rebuild below shows local matches at
  // once, and the service's answers bring another one through changed().
  moved_ = false;
  search_.search(field_->text());
  rebuild();
}

void PaletteSheet::rebuild() {
  const QString query = field_->text().trimmed();
  const QStringList recent = sources_.views ? sources_.views->recent() : QStringList();
  std::vector<RankedEntry> ranked = rankPaletteEntries(query, local_, recent, kShown);

  struct Row {
    QString key, title, detail, kind;
    QList<int> positions;
  };
  std::vector<Row> rows;
  // The first row with a key wins, so a ticket that is loaded, found by the service and among the
  // recent ones appears once, at its earliest place.
  const auto add = [&](const PaletteEntry &entry, QList<int> positions) {
    for (const Row &row : rows) {
      if (row.key == entry.key) {
        return;
      }
    }
    rows.push_back({entry.key, entry.title, entry.detail, kindLabel(entry.kind), std::move(positions)});
  };
  // A text that could be an id looks for tickets first: the one of exactly that id if loaded, then
  // the service's answers as they come.
  if (PaletteTicketSearch::isSearched(query)) {
    const FuzzyQuery fuzzy(query);
    // The service may find a ticket whose id does not match the typed letters; such a row stays,
    // without bold letters.
    const auto positionsIn = [&](const QString &title) {
      const std::optional<FuzzyMatch> match = fuzzy.match(title);
      return match ? match->positions : QList<int>();
    };
    if (sources_.store) {
      if (const TicketPtr loaded = sources_.store->tickets().find(query.toStdString())) {
        const PaletteEntry entry = ticketEntry(*loaded);
        add(entry, positionsIn(entry.title));
      }
    }
    // Answers to a different text are left out, so rows of an earlier search do not mix with the
    // present one.
    if (search_.text() == query) {
      for (const TicketPtr &ticket : search_.results()) {
        const PaletteEntry entry = ticketEntry(*ticket);
        add(entry, positionsIn(entry.title));
      }
    }
  }
  for (RankedEntry &entry : ranked) {
    // Ticket rows added above count towards the limit but are not cut by it; the local entries
    // fill what is left.
    if (rows.size() >= size_t(kShown)) {
      break;
    }
    // RankedEntry refers to its entry by index, so local_ must keep its order between ranking and
    // here.
    add(local_[size_t(entry.entry)], std::move(entry.match.positions));
  }

  // Read before clear(), which deletes the items and their keys with them.
  const QString keptKey =
      currentRow() >= 0 ? list_->item(currentRow())->data(kKeyRole).toString() : QString();
  // Painting is held back so that the emptied list does not flash between clear() and the new
  // rows.
  list_->setUpdatesEnabled(false);
  list_->clear();
  // Row 0 also serves when the kept key is no longer among the rows.
  int current = rows.empty() ? -1 : 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    Row &row = rows[i];
    auto *item = new QListWidgetItem(row.title);
    item->setData(kKeyRole, row.key);
    item->setData(kPositionsRole, QVariant::fromValue(row.positions));
    item->setData(kDetailRole, row.detail);
    item->setData(kKindRole, row.kind);
    // What a screen reader says of the row: all of it, without the bold.
    QString spoken = row.title + QStringLiteral(", ") + row.kind;
    if (!row.detail.isEmpty()) {
      spoken += QStringLiteral(", ") + row.detail;
    }
    item->setData(Qt::AccessibleTextRole, spoken);
    list_->addItem(item);
    // A row the user moved to stays current while answers arrive around it; otherwise, and after
    // every keystroke, the best match leads.
    if (moved_ && !keptKey.isEmpty() && row.key == keptKey) {
      current = int(i);
    }
  }
  if (current >= 0) {
    list_->setCurrentRow(current);
  }
  list_->setUpdatesEnabled(true);

  // status_ has to stay the MorvelLabel made in the constructor, as this cast is not checked.
  auto *status = static_cast<MorvelLabel *>(status_);
  // Asked first, so that "no matches" is not shown while answers may still come.
  if (search_.searching()) {
    status->setText(palette_texts::searchingTickets());
  } else if (rows.empty()) {
    status->setText(palette_texts::noMatches());
  } else {
    status->setText(QString());
  }
  status_->setVisible(!status->text().isEmpty());
}

QStringList PaletteSheet::shownKeys() const {
  QStringList keys;
  for (int i = 0; i < list_->count(); ++i) {
    keys << list_->item(i)->data(kKeyRole).toString();
  }
  return keys;
}

int PaletteSheet::currentRow() const {
  return list_->currentRow();
}

void PaletteSheet::chooseCurrent() {
  const int row = currentRow();
  // With an empty list, Return does nothing and the sheet stays open.
  if (row < 0) {
    return;
  }
  // Closes the sheet with the key as its result; DeskPalette::open() receives it and passes it to
  // run().
  morvelPop(this, list_->item(row)->data(kKeyRole).toString());
}

bool PaletteSheet::eventFilter(QObject *watched, QEvent *event) {
  if (watched == field_->lineEdit() && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    const int count = list_->count();
    const int row = list_->currentRow();
    // One row less than is visible, so a row of the previous page stays in sight. From row 3 of
    // 12, Page Down goes to min(3 + 9, 11) = 11.
    const int page = kListRows - 1;
    // -2 means that no movement key was pressed. -1 would not do: Down in an empty list gives
    // min(-1 + 1, 0 - 1) = -1.
    int to = -2;
    switch (key->key()) {
    case Qt::Key_Down:
      to = std::min(row + 1, count - 1);
      break;
    case Qt::Key_Up:
      to = std::max(row - 1, 0);
      break;
    case Qt::Key_PageDown:
      to = std::min(row + page, count - 1);
      break;
    case Qt::Key_PageUp:
      to = std::max(row - page, 0);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Repeats from a held key are swallowed without choosing, so a Return still down when the
      // sheet opens picks nothing.
      if (!key->isAutoRepeat()) {
        chooseCurrent();
      }
      return true;
    default:
      break;
    }
    if (to != -2) {
      // In an empty list there is nothing to move to and moved_ stays as it was, but the key is
      // still consumed and does not reach the line edit.
      if (count > 0) {
        moved_ = true;
        list_->setCurrentRow(to);
        list_->scrollToItem(list_->currentItem());
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace norvale
