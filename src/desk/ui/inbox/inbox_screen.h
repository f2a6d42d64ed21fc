#pragma once

#include "desk/state/inbox_rows.h"
#include "desk/state/ticket_map.h"
#include "desk/ui/ticket/ticket_detail.h"
#include "kit/morvel_frame_pacer.h"
#include "kit/morvel_split_pane.h"
#include "kit/morvel_table.h"
#include "platform/clock.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QStackedWidget;
class QVBoxLayout;

namespace norvale {

class AppCommands;
class DeskPreferences;
class DeskStore;
class DesktopPresence;
class MorvelEmpty;
class MorvelLabel;
class MorvelSearchField;
class StateFilter;
template <typename V> class MorvelSegmented;
template <typename V> class MorvelSelect;

// The desk's working view: the filter bar, the count line, the tickets in inbox order and, while a
// ticket is selected, its detail beside the list. Everything shown is read from the store, at most
// once a frame however fast it changes; everything the user does here is a filter change or a
// selection in the store.
//
// The list follows the store by what changed: tickets stored since the last refresh move to their
// place in the inbox order (InboxRows) and only the rows in view that show them, or that share an
// incident with them, are built again. A change of filters, a reload or the service's matches make
// the list anew from the store.
//
// Keyboard: Tab moves through the filters, the search field and the table; Down in the search field
// goes to the table (onto the first ticket when none is current); the table's arrows select, and the
// detail follows; Escape in the table closes the detail.
class InboxScreen : public QWidget {
  Q_OBJECT

public:
  using TicketTable = MorvelTable<TicketPtr>;
  // Ages are read against this wall clock; they are brought up to date this often while nothing
  // else changes.
  using WallClock = std::function<QDateTime()>;
  static constexpr std::chrono::seconds kAgeRefresh{30};

  // While the screen exists it is the handler of the find command of `commands` (may be null).
  InboxScreen(DeskStore *store, bool userCanChange, AppCommands *commands = nullptr,
              std::shared_ptr<Clock> clock = Clock::system(), QWidget *parent = nullptr);
  ~InboxScreen() override;

  // Reads the store again; runs (paced to the frame) after every change of the store.
  void refresh();
  // Puts the keyboard focus into the search field (the find command).
  void focusSearch();
  void setWallClock(WallClock wallClock);
  // Marks the tickets changed since the user last opened them, and keeps the detail's width across
  // launches, both as `desktop` holds them.
  void setDesktop(DesktopPresence *desktop);
  // Lays the columns out as wide as the user last dragged them in `preferences`, shows and hides
  // them as the user last chose, and keeps each new drag and choice there (null: they last as long
  // as this screen). setDesktop() gives the desktop's.
  void setPreferences(DeskPreferences *preferences);

  // A refresh is waiting for its turn or its frame.
  bool refreshPending() const { return pacer_.pending(); }

  MorvelSearchField *searchField() const { return search_; }
  MorvelSegmented<StateFilter> *stateFilter() const { return stateFilter_; }
  MorvelSelect<StateFilter> *compactStateFilter() const { return compactStateFilter_; }
  TicketTable *table() const { return table_; }
  // Null while no ticket is selected.
  TicketDetail *detail() const { return detail_; }
  MorvelSplitPane *splitPane() const { return splitPane_; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void buildFilterBar(QWidget *bar);
  QList<MorvelColumn<TicketPtr>> columns();
  void refreshFilters();
  void refreshList();
  void refreshCountLine();
  // Shows and hides the columns as the user's choices say now.
  void followColumnChoices();
  // Shows the state filter as segments where they fit, else as a drop-down.
  void fitStateFilter();
  // Brings the rows up to date with the tickets stored since the last refresh.
  void followStoredTickets();
  // Builds the rows in view again at the next frame, for what they show beyond their tickets.
  void restyleRows();
  // Notes what each row in view shows now, and tells whether a row would show something else.
  void rememberRowsInView();
  bool showsOtherThanBefore(const TicketPtr &row) const;
  void placeDetail();
  void scheduleAgeRefresh();
  void keepDetailWidth();
  bool isMarked(const TicketPtr &ticket) const;
  QString groupText(const std::string &groupId) const;

  QPointer<DeskStore> store_;
  bool userCanChange_;
  QPointer<AppCommands> commands_;
  QPointer<DesktopPresence> desktop_;
  QPointer<DeskPreferences> preferences_;
  std::shared_ptr<Clock> clock_;
  std::unique_ptr<ClockTimer> ageTimer_;
  WallClock wallClock_;
  // The one "now" of the ages of every row of a refresh.
  QDateTime now_;
  MorvelFramePacer pacer_;
  // The filters of the list the table shows (it keeps the list itself), and the store's list
  // revision it was made at.
  std::optional<InboxFilter> listFilter_;
  quint64 rowsRevision_ = 0;
  // Tickets stored since the last refresh: the version listed before and the new one.
  std::vector<std::pair<TicketPtr, TicketPtr>> stored_;
  // The selection the table and the detail show.
  std::optional<QString> shownSelection_;
  // Every row in view is built again at the next refresh (the ages, the marks).
  bool cellsStale_ = false;
  // What the rows in view showed after the last refresh, by key: a list made anew (a keystroke, the
  // service's matches) builds again only the rows in view that show something else.
  struct ShownRow {
    TicketPtr ticket;
    int sameFault = 1;
    QString group;
  };
  QHash<QString, ShownRow> rowsInView_;
  // The store's revisions the network and group filters' options were made at.
  std::optional<quint64> tenantsRevision_;
  std::optional<quint64> groupsRevision_;
  // Set while the search field is being brought in line with the store, which is no user edit.
  bool syncingSearch_ = false;

  QVBoxLayout *root_;
  QWidget *column_;
  QWidget *filterBar_ = nullptr;
  MorvelSegmented<StateFilter> *stateFilter_;
  // The state filter as a drop-down, shown instead where the segments do not fit.
  MorvelSelect<StateFilter> *compactStateFilter_;
  MorvelSelect<QString> *tenantFilter_;
  MorvelSelect<QString> *groupFilter_;
  MorvelSearchField *search_;
  MorvelLabel *countLine_;
  QStackedWidget *list_;
  MorvelEmpty *loading_;
  MorvelEmpty *notLoaded_;
  TicketTable *table_ = nullptr;
  QPointer<MorvelSplitPane> splitPane_;
  QPointer<TicketDetail> detail_;
};

} // namespace norvale
