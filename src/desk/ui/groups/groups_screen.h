#pragma once

#include "kit/morvel_frame_pacer.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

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
class GroupsScreen : public QWidget {
  Q_OBJECT

public:
  // `openInbox` runs after a count has set the inbox's filters, to show the inbox.
  GroupsScreen(DeskStore *store, std::function<void()> openInbox, QWidget *parent = nullptr);

  // Reads the store again; runs (paced to the frame) after every change of the store.
  void refresh();

  // The group ids of the rows, in order ("" for the tickets not routed).
  static QStringList rowIds(const DeskStore &store);

private:
  struct Row {
    QWidget *widget;
    MorvelLabel *name;
    QList<CountCell *> counts;
    QString groupId;
  };

  Row &rowAt(int index);
  void open(int row, StateFilter filter);

  QPointer<DeskStore> store_;
  std::function<void()> openInbox_;
  QVBoxLayout *rowsColumn_;
  QList<Row> rows_;
  MorvelEmpty *loading_;
  MorvelFramePacer pacer_;
};

} // namespace norvale
