#pragma once

#include "desk/state/palette_ranking.h"
#include "desk/state/palette_ticket_search.h"

#include <QAction>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <vector>

class QListWidget;

namespace norvale {

class DeskStore;
class DeskViews;
class MorvelTextField;

// What the palette can reach: the menu bar's commands, and the desk's tickets, groups, networks
// and saved views.
struct PaletteSources {
  QPointer<DeskStore> store;
  QPointer<DeskViews> views;
  QList<QPointer<QAction>> commands;

  // The key of the palette entry of a command ("command:" and its label).
  static QString commandKey(const QAction &command);
  // The entries known without asking the service, commands first; only commands enabled now.
  std::vector<PaletteEntry> localEntries() const;
};

// The palette's sheet: one field and the list of what matches it, best first. Typing ranks the
// local entries at once and asks the desk service for tickets when the text could be a ticket id
// (their rows come first then); Up and Down move through the list while the focus stays in the
// field, Return closes the sheet with the key of the row chosen (the caller acts on it), Escape
// closes it with nothing. An empty field lists the recent entries first.
class PaletteSheet : public QWidget {
  Q_OBJECT

public:
  // Rows shown at most.
  static constexpr int kShown = 50;

  explicit PaletteSheet(PaletteSources sources, QWidget *parent = nullptr);

  MorvelTextField *field() const { return field_; }
  QListWidget *results() const { return list_; }
  PaletteTicketSearch &ticketSearch() { return search_; }
  // The keys of the rows shown, top to bottom.
  QStringList shownKeys() const;
  // The row the keyboard is on, -1 without rows.
  int currentRow() const;
  // Closes the sheet with the key of the current row; nothing without one.
  void chooseCurrent();

  // The role of a row's key, its matched letters (QList<int>) and its side text.
  static constexpr int kKeyRole = Qt::UserRole + 1;
  static constexpr int kPositionsRole = Qt::UserRole + 2;
  static constexpr int kDetailRole = Qt::UserRole + 3;
  static constexpr int kKindRole = Qt::UserRole + 4;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void typed();
  void rebuild();

  PaletteSources sources_;
  std::vector<PaletteEntry> local_;
  PaletteTicketSearch search_;
  MorvelTextField *field_;
  QListWidget *list_;
  QWidget *status_;
  // The user moved through the list since the last keystroke.
  bool moved_ = false;
};

} // namespace norvale
