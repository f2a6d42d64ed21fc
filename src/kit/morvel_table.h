#pragma once

#include "kit/morvel_menu.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollBar;

namespace norvale {

class MorvelLabel;
class MorvelTableBody;
class MorvelTableHeader;
class MorvelTableRow;

// The untyped part of MorvelTable: header, lazily built rows of one height, selection owned by the
// caller, keyboard cursor, double-click timing and the optional sort. Rows are recycled: only the
// rows in view exist as widgets, and scrolling hands a row widget that left the view to a row that
// entered it, so 10 000 rows cost no more than the 20-odd in view. Each row is named "row-" and its
// key, each header cell "col-" and the column's key.
class MorvelTableBase : public QWidget {
  Q_OBJECT

public:
  struct ColumnSpec {
    QString key;
    QString label;
    std::optional<qreal> width;
    int flex = 1;
    bool sortable = false;
    // What the column's cells typically need, in their own font and without padding; with the
    // header's words it makes the column's minimum width.
    std::function<qreal(const QWidget *)> contentWidth = {};
    // 0: the column stays however narrow the table is. Otherwise the column gives way (hides) when
    // the table cannot give every shown column its minimum; 1 gives way first.
    int giveWay = 0;
  };

  // Where each column stands for one width of the table, from its start (the left, or the right
  // under a right-to-left language): x and width; a hidden column has no width.
  struct ColumnPlan {
    QList<QPair<qreal, qreal>> boxes;
    QList<bool> shown;
  };

  explicit MorvelTableBase(QWidget *parent = nullptr);
  ~MorvelTableBase() override;

  int rowHeight() const { return rowHeight_; }
  void setRowHeight(int rowHeight);
  QString emptyText() const;
  void setEmptyText(const QString &text);
  QSet<QString> selected() const { return selected_; }
  void setSelected(QSet<QString> selected);
  void setOnSelect(std::function<void(const QSet<QString> &)> onSelect) { onSelect_ = std::move(onSelect); }
  // The stopwatch of the double-click timing, in microseconds (tests give their own).
  void setClock(std::function<qint64()> nowMicros) { clock_ = std::move(nowMicros); }

  // Rows in display order.
  int rowCount() const { return int(order_.size()); }
  QString keyAt(int index) const;
  int indexOfKey(const QString &key) const;
  std::optional<QString> cursor() const { return cursor_; }
  // The row that keys move from: the cursor's, else the first selected one, else -1.
  int currentIndex() const;
  // The row that shows where the keyboard is (the current one, else the first), -1 without rows.
  int cursorRingIndex() const;
  // The table has keyboard focus, shown as a ring, and `index` is where its cursor is.
  bool showsCursorRing(int index) const;
  int hoverIndex() const { return hoverIndex_; }
  std::optional<QString> sortColumn() const { return sortCol_; }
  bool ascending() const { return asc_; }

  QScrollBar *scrollBar() const;
  int scrollOffset() const;
  void setScrollOffset(int offset);
  int visibleHeight() const;
  // Scrolls (without animation) so that row `index` is in view.
  void reveal(int index);
  // The widget that shows row `index` now, or null when that row is not in view.
  MorvelTableRow *rowWidget(int index) const;
  // What row `index` shows in `column`, as a screen reader reads it; for a row out of view (without
  // a widget) the column's one reading cell is brought to that row for the moment of reading.
  QString cellText(int index, int column) const;
  // Where row `index` is on the screen (global coordinates), in view or not.
  QRect rowRect(int index) const;
  // The x and width of each column for the given total width, from the start; a hidden column is
  // 0 wide.
  QList<QPair<qreal, qreal>> columnBoxes(qreal totalWidth) const;
  // Which columns show and where, for the given total width. Every column gets at least its minimum
  // while the room allows: first the columns that give way hide, in their order (never one the
  // person chose to show), then fixed columns narrow towards their minimum; only when even the
  // columns that stay do not fit is any column narrower, the filling ones first (down to a third of
  // their minimum), then all alike, and their texts are cut with "…".
  ColumnPlan columnPlan(qreal totalWidth) const;
  QList<ColumnSpec> columnSpecs() const { return specs_; }

  // The narrowest the column reads at: its header's words and its typical content, in the current
  // font and language, with the cell's padding.
  qreal minimumColumnWidth(int column) const;
  // Shown now: not hidden by hand, and not given way for room at the table's width (while the table
  // is not on screen, not hidden by hand).
  bool isColumnShown(int column) const;
  // The person's choice for the column: shown, hidden, or none while the table decides.
  std::optional<bool> columnChoice(int column) const;
  // The person shows or hides the column by hand (the header's context menu, a menu of the app).
  // The last column shown cannot be hidden. Announced to setOnColumnsChosen().
  void setColumnShown(int column, bool shown);
  // The person's choices by column key; columns left to the table are not listed.
  QHash<QString, bool> columnChoices() const;
  // Brings back choices of columnChoices(), e.g. of an earlier launch; keys of no column are passed
  // over. Not announced.
  void setColumnChoices(const QHash<QString, bool> &choices);
  void setOnColumnsChosen(std::function<void(const QHash<QString, bool> &)> onChosen) {
    onColumnsChosen_ = std::move(onChosen);
  }
  // Whether the header's context menu offers every column to show or hide (off until set).
  void setColumnsChoosable(bool choosable) { columnsChoosable_ = choosable; }
  bool columnsChoosable() const { return columnsChoosable_; }
  // The items of that menu: every column by its label, the shown ones with a check mark; choosing
  // one shows or hides it.
  QList<MorvelMenuItem> columnMenuItems();
  // Opens the columns' menu at `globalPos`, when the table offers it.
  void showColumnMenu(QPoint globalPos);

  // No drag makes a column narrower than this.
  static constexpr qreal kMinColumnWidth = 40;
  // Whether the person may drag the right edge of `column`: any column followed by one that shares
  // out the room left, so the table always fills its width.
  bool canResizeColumn(int column) const;
  // Gives `column` this width (at least kMinColumnWidth), laying out the header and the rows in view.
  void resizeColumn(int column, qreal width);
  // The widths the person gave columns, by column key; columns never resized keep their defaults
  // and are not listed.
  QHash<QString, qreal> columnWidths() const;
  // Brings back widths from columnWidths(), e.g. of an earlier launch; keys of no column, and a width
  // that would leave no column to fill the rest, are passed over.
  void setColumnWidths(const QHash<QString, qreal> &widths);
  // Told columnWidths() each time the person finishes dragging a column edge.
  void setOnColumnsResized(std::function<void(const QHash<QString, qreal> &)> onResized) {
    onColumnsResized_ = std::move(onResized);
  }

  // What a click on row `index` does (also used by the row widgets).
  void click(int index);
  // Opens the row's context menu, when the owner gives one, at `globalPos`.
  void showContextMenu(int index, QPoint globalPos);
  void sortBy(int column);

Q_SIGNALS:
  void doubleClicked(int index);
  // The set of columns shown changed: by hand, or because the table's width did.
  void columnsShownChanged();

protected:
  void setColumnSpecs(QList<ColumnSpec> specs);
  // Tells whether the row of a source index shows something new.
  using SourceTest = std::function<bool(int source)>;
  // Call after the rows changed: display order, row widgets and the empty state are brought up to date.
  // With `changed`, only rows in view that now show another row or for which it holds are built
  // again, and of the rows `changedInColumns` holds for only the cells of `columns`; without either,
  // every row in view is.
  void rowsChanged(const SourceTest &changed = {}, const SourceTest &changedInColumns = {},
                   const QList<int> &columns = {});
  int sourceIndex(int displayIndex) const { return order_[std::size_t(displayIndex)]; }

  virtual int sourceRowCount() const = 0;
  virtual QString sourceKey(int source) const = 0;
  virtual QWidget *buildCell(int column, int source, QWidget *reuse) = 0;
  virtual bool sourceLess(int column, int a, int b) const = 0;
  virtual void open(int source) = 0;
  virtual QList<MorvelMenuItem> contextItems(int source) const = 0;

  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  friend class MorvelTableBody;
  friend class MorvelTableRow;
  friend class MorvelTableHeaderCell;
  friend class MorvelTableHeader;

  void recomputeOrder();
  void layoutRows(bool rebindAll, const SourceTest &changed = {}, const SourceTest &changedInColumns = {},
                  const QList<int> &columns = {});
  void bindRow(MorvelTableRow *row, int index);
  // Builds the cells of `columns` again for the row the widget shows, now at `index`.
  void bindColumns(MorvelTableRow *row, int index, const QList<int> &columns);
  // Makes or updates the cell of `column` for the row of `source` in the row widget.
  void bindCell(MorvelTableRow *row, int column, int source);
  void layoutCells(MorvelTableRow *row);
  void layoutCells(MorvelTableRow *row, const ColumnPlan &plan);
  void layoutCell(MorvelTableRow *row, const ColumnPlan &plan, int column);
  // isColumnShown() of every column, asked once.
  QList<bool> shownColumns() const;
  // Lays the header and the rows in view out anew for the table's width, after the columns, their
  // choices or their minimums changed.
  void relayoutColumns();
  // Where the rows' left edge is in the table: past the scroll bar when it stands on the left.
  int rowsLeft() const;
  void updateScrollRange();
  void refreshHover();
  void setHoverIndex(int index);
  void repaintRow(int index);
  void repaintRows();
  void choose(int index);
  void tap(const QString &key);
  void moveCursor(const QString &key);
  void announceSelection();
  void announceColumnWidths();
  // Resizes `column` so that its right edge follows a pointer that moved by `moved` since the drag
  // began at `startWidth`.
  void dragColumnEdge(int column, qreal startWidth, qreal moved);
  // The width the columns share: the rows' width, or the table's before the rows are laid out.
  qreal contentWidth() const;
  qint64 nowMicros() const;

  QList<ColumnSpec> specs_;
  // Keys of the columns whose width the person chose.
  QSet<QString> resizedColumns_;
  QHash<QString, bool> chosen_;
  bool columnsChoosable_ = false;
  std::function<void(const QHash<QString, bool> &)> onColumnsChosen_;
  // Minimum widths, measured once per font and language.
  mutable QList<qreal> minWidths_;
  QList<bool> lastShown_;
  std::function<void(const QHash<QString, qreal> &)> onColumnsResized_;
  std::vector<int> order_;
  mutable QHash<QString, int> keyIndex_;
  mutable bool keyIndexValid_ = false;
  int rowHeight_ = 40;
  QSet<QString> selected_;
  std::function<void(const QSet<QString> &)> onSelect_;
  std::optional<QString> cursor_;
  std::optional<QString> sortCol_;
  bool asc_ = true;
  int hoverIndex_ = -1;
  QHash<QString, qint64> lastTap_;
  std::function<qint64()> clock_;
  QElapsedTimer stopwatch_;

  MorvelTableHeader *header_;
  // The rows' width the header's cells were last laid out for (-1: lay them out again).
  int headerWidth_ = -1;
  MorvelTableBody *body_;
  MorvelLabel *empty_;
  QHash<int, MorvelTableRow *> live_;
  QList<MorvelTableRow *> spare_;
  // One hidden cell per column that reads rows out of view, reused from row to row, so that a screen
  // reader walking thousands of rows makes no widget per row.
  mutable std::vector<std::unique_ptr<QWidget>> readingCells_;
};

// One row widget; the table rebinds it to another row when it scrolls out of view.
class MorvelTableRow : public QWidget {
  Q_OBJECT

public:
  MorvelTableRow(MorvelTableBase *table, QWidget *parent);

  int index() const { return index_; }
  QString key() const { return key_; }
  bool isSelected() const;
  bool isOdd() const { return index_ % 2 == 1; }
  // The accent ring of the keyboard cursor, on a row that is not drawn selected.
  bool showsCursorRing() const;
  QColor backgroundColor() const;
  QList<QWidget *> cells() const { return cells_; }

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  friend class MorvelTableBase;

  MorvelTableBase *table_;
  int index_ = -1;
  QString key_;
  QList<QWidget *> cells_;
};

template <typename Row> struct MorvelColumn {
  QString key;
  QString label;
  // Makes or updates the cell of one row: `reuse` is the cell this column made before for the row
  // widget (null the first time); return it updated, or a new widget (the old one is then deleted).
  std::function<QWidget *(const Row &, QWidget *reuse)> cell;
  // Makes the column sortable.
  std::function<QVariant(const Row &)> sortKey = {};
  std::optional<qreal> width = std::nullopt;
  int flex = 1;
  // What the cells typically need, measured in their font (see ColumnSpec).
  std::function<qreal(const QWidget *)> contentWidth = {};
  // The order in which the column gives way in a narrow table; 0 stays (see ColumnSpec).
  int giveWay = 0;
};

template <typename Row> class MorvelTable : public MorvelTableBase {
public:
  MorvelTable(QList<MorvelColumn<Row>> columns, std::function<QString(const Row &)> rowKey,
              QWidget *parent = nullptr)
      : MorvelTableBase(parent), columns_(std::move(columns)), rowKey_(std::move(rowKey)) {
    QList<ColumnSpec> specs;
    for (const auto &c : columns_)
      specs.append(ColumnSpec{c.key, c.label, c.width, c.flex, bool(c.sortKey), c.contentWidth, c.giveWay});
    setColumnSpecs(specs);
  }

  void setRows(std::vector<Row> rows) {
    rows_ = std::move(rows);
    rowsChanged();
  }
  // The same, when only the rows of `changedKeys` are new or show something new: the cells of the
  // other rows in view stay as they are.
  void setRows(std::vector<Row> rows, const QSet<QString> &changedKeys) {
    rows_ = std::move(rows);
    rowsChanged([this, &changedKeys](int source) { return changedKeys.contains(sourceKey(source)); });
  }
  // Which rows show something new after an edit: those of `keys` and those `test` holds for; `all`
  // for every row.
  struct Changed {
    QSet<QString> keys;
    std::function<bool(const Row &)> test = {};
    // The keys of the columns in which the rows `test` holds for (and `keys` does not name) show
    // something new; empty for every column.
    QSet<QString> testColumns = {};
    bool all = false;
  };
  // Changes the rows in place, sparing a copy of them: `edit` changes them and tells which rows show
  // something new (an edit that names none changed nothing); only those in view, and rows in view
  // that now show another row, are built again.
  void editRows(const std::function<Changed(std::vector<Row> &rows)> &edit) {
    const Changed changed = edit(rows_);
    if (!changed.all && changed.keys.isEmpty() && !changed.test)
      return;
    if (changed.all) {
      rowsChanged();
      return;
    }
    if (changed.testColumns.isEmpty()) {
      rowsChanged([this, &changed](int source) {
        const Row &row = rows_[std::size_t(source)];
        return changed.keys.contains(rowKey_(row)) || (changed.test && changed.test(row));
      });
      return;
    }
    QList<int> columns;
    for (int c = 0; c < columns_.size(); ++c) {
      if (changed.testColumns.contains(columns_[c].key))
        columns.append(c);
    }
    rowsChanged(
        [this, &changed](int source) { return changed.keys.contains(rowKey_(rows_[std::size_t(source)])); },
        [this, &changed](int source) { return changed.test && changed.test(rows_[std::size_t(source)]); },
        columns);
  }
  // Builds the cells of the rows in view again, for what they show beyond the rows themselves.
  void refreshRowsInView() { rowsChanged(); }
  const std::vector<Row> &rows() const { return rows_; }
  // The row at `index` of the display order.
  const Row &rowAt(int index) const { return rows_[std::size_t(sourceIndex(index))]; }
  // Run on Enter with a current row and on a double click.
  void setOnOpen(std::function<void(const Row &)> onOpen) { onOpen_ = std::move(onOpen); }
  // The items of a row's context menu (right click), given the row and the current selection.
  void setContextMenu(std::function<QList<MorvelMenuItem>(const Row &, const QSet<QString> &)> builder) {
    contextMenu_ = std::move(builder);
  }

protected:
  int sourceRowCount() const override { return int(rows_.size()); }
  QString sourceKey(int source) const override { return rowKey_(rows_[std::size_t(source)]); }
  QWidget *buildCell(int column, int source, QWidget *reuse) override {
    const auto &c = columns_[column];
    return c.cell ? c.cell(rows_[std::size_t(source)], reuse) : nullptr;
  }
  bool sourceLess(int column, int a, int b) const override {
    const auto &c = columns_[column];
    return QVariant::compare(c.sortKey(rows_[std::size_t(a)]), c.sortKey(rows_[std::size_t(b)])) ==
           QPartialOrdering::Less;
  }
  void open(int source) override {
    if (onOpen_)
      onOpen_(rows_[std::size_t(source)]);
  }
  QList<MorvelMenuItem> contextItems(int source) const override {
    return contextMenu_ ? contextMenu_(rows_[std::size_t(source)], selected()) : QList<MorvelMenuItem>();
  }

private:
  QList<MorvelColumn<Row>> columns_;
  std::function<QString(const Row &)> rowKey_;
  std::vector<Row> rows_;
  std::function<void(const Row &)> onOpen_;
  std::function<QList<MorvelMenuItem>(const Row &, const QSet<QString> &)> contextMenu_;
};

// The cell `reuse` when it is a W, else a new W made from `args`.
template <typename W, typename... Args> W *morvelReuse(QWidget *reuse, Args &&...args) {
  if (auto *w = qobject_cast<W *>(reuse))
    return w;
  return new W(std::forward<Args>(args)...);
}

} // namespace norvale
