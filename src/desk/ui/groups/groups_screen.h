#pragma once

#include "kit/morvel_frame_pacer.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace norvale {

class CountCell;
class DeskStore;
class MorvelEmpty;
class MorvelLabel;
class StateFilter;

// Ticket counts per group and inbox state filter, over the loaded tickets. Every number, 0 included,
// opens the inbox on that group and state. Rows: tickets nobody has routed, then the store's groups in
// their order, then groups that only the tickets know of, in the order first met.
//
// Each count column is at least as wide as its header and a four-digit count read; when the page
// cannot give every one its minimum, "Resolved" gives way first, then "Not resolved", "All" and
// "Waiting"; the group's name and "Open" always stay.
class GroupsScreen : public QWidget {
  Q_OBJECT

public:
  // `openInbox` runs after a count has set the inbox's filters, to show the inbox.
  GroupsScreen(DeskStore *store, std::function<void()> openInbox, QWidget *parent = nullptr);

  // Reads the store again; runs (paced to the frame) after every change of the store.
  void refresh();

  // The group ids of the rows, in order ("" for the tickets not routed).
  static QStringList rowIds(const DeskStore &store);

  // The narrowest a count column reads at, in the current font and language.
  int minimumCountWidth(int column) const;
  // Whether the count column of the filter at `column` (in StateFilter order) shows now.
  bool isCountShown(int column) const { return countShown_.value(column, false); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  struct Row {
    QWidget *widget;
    MorvelLabel *name;
    QList<CountCell *> counts;
    QString groupId;
  };

  Row &rowAt(int index);
  void open(int row, StateFilter filter);
  // Shows the count columns that the page has room for.
  void fitColumns();

  QPointer<DeskStore> store_;
  std::function<void()> openInbox_;
  QVBoxLayout *rowsColumn_;
  QScrollArea *view_ = nullptr;
  QList<MorvelLabel *> headers_;
  QList<bool> countShown_;
  QList<Row> rows_;
  MorvelEmpty *loading_;
  MorvelFramePacer pacer_;
};

} // namespace norvale
