/*
 * Describes the kit's widgets to screen readers through Qt's accessibility interfaces. Once
 * morvelInstallAccessibility has registered kitFactory, Qt asks it for an interface when one is
 * needed, and the factory picks an adapter by the widget's class. Adapters keep no copy of the
 * content: they read names, states and rectangles from the widget at each query, and actions call
 * the widget's own methods. Segments and table rows are reached by index through their parent,
 * which keeps their interfaces until its own is deleted. Install the factory early, because Qt
 * keeps an interface once it is made.
 */
#include "kit/morvel_accessible.h"

#include "kit/morvel_badge.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_icon.h"
#include "kit/morvel_label.h"
#include "kit/morvel_layer.h"
#include "kit/morvel_menu.h"
#include "kit/morvel_search_field.h"
#include "kit/morvel_segmented.h"
#include "kit/morvel_select.h"
#include "kit/morvel_selectable_text.h"
#include "kit/morvel_sheet.h"
#include "kit/morvel_sidebar.h"
#include "kit/morvel_spinner.h"
#include "kit/morvel_table.h"
#include "kit/morvel_texts.h"
#include "kit/morvel_two_line_cell.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QTextDocument>
#include <QWidget>

namespace norvale {

namespace {

// Qt's standard name for a press, shared so that the names offered and the names acted on are the
// same string.
const QString kPress = QAccessibleActionInterface::pressAction();

// A kit widget with a fixed role whose name comes from the widget (an explicit accessible name
// always wins), with an optional press action.
class KitAccessible : public QAccessibleWidget {
public:
  // The callbacks capture raw widget pointers. That holds because Qt deletes an interface when its
  // widget is destroyed, so neither can run afterwards. An empty name callback leaves just the
  // explicit accessible name; an empty press callback means that no press is offered.
  KitAccessible(QWidget *widget, QAccessible::Role role, std::function<QString()> name,
                std::function<void()> press = {})
      : QAccessibleWidget(widget, role), name_(std::move(name)), press_(std::move(press)) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString explicitName = widget()->accessibleName();
      // Without a callback the explicit name is returned even when empty. The backdrop, the
      // spinner and the clear button of a search field rely on this: they are named only by what
      // is set on the widget.
      return explicitName.isEmpty() && name_ ? name_() : explicitName;
    }
    // Other texts, such as the description, come from Qt's handling of the widget's own
    // properties.
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    // Offered only when there is something to call, so this list and doAction agree.
    if (press_)
      names.prepend(kPress);
    return names;
  }
  // Actions other than press, such as setting the focus, stay with Qt, and so does a press on a
  // widget that has no callback.
  void doAction(const QString &action) override {
    if (action == kPress && press_)
      press_();
    else
      QAccessibleWidget::doAction(action);
  }

private:
  std::function<QString()> name_;
  std::function<void()> press_;
};

// A push button named by its label, or else by its glyph; with neither, the name is empty unless
// one is set on the widget. Its state adds what QWidget cannot know, such as busy.
class ButtonAccessible : public KitAccessible {
public:
  explicit ButtonAccessible(MorvelButton *button)
      : KitAccessible(
            button, QAccessible::Button,
            [button] {
              // An icon-only button is named by what its icon stands for.
              if (!button->label().isEmpty())
                return button->label();
              return button->icon() ? morvelGlyphName(*button->icon()) : QString();
            },
            [button] { button->press(); }),
        button_(button) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // The two flags are joined, so an inactive button reads as disabled even while its widget is
    // enabled.
    s.disabled = s.disabled || !button_->isActive();
    s.busy = button_->busy();
    s.focusable = button_->focusPolicy() != Qt::NoFocus;
    return s;
  }

private:
  MorvelButton *button_;
};

// A combo box that keeps its name and its value apart. With the placeholder "Status" and "Open"
// chosen, the name stays "Status" and the value is "Open".
class SelectAccessible : public KitAccessible {
public:
  explicit SelectAccessible(MorvelSelectBase *select)
      : KitAccessible(
            select, QAccessible::ComboBox, [select] { return select->placeholder(); },
            [select] { select->openMenu(); }),
        select_(select) {}

  QString text(QAccessible::Text t) const override {
    // A negative index means that nothing is chosen. The value is then empty, not the text the
    // control happens to show.
    if (t == QAccessible::Value)
      return select_->currentIndex() >= 0 ? select_->shownText() : QString();
    return KitAccessible::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = select_->isExpanded();
    // Qt has separate bits for expanded and collapsed. Both are set from the same source, so
    // exactly one of them holds.
    s.collapsed = !select_->isExpanded();
    s.hasPopup = true;
    return s;
  }
  // Starts from the list of QAccessibleWidget, not that of KitAccessible, which would add press a
  // second time.
  QStringList actionNames() const override {
    return QStringList{kPress, QAccessibleActionInterface::showMenuAction()} +
           QAccessibleWidget::actionNames();
  }
  // Both actions end in openMenu; press gets there through the callback given to KitAccessible.
  void doAction(const QString &action) override {
    if (action == QAccessibleActionInterface::showMenuAction())
      select_->openMenu();
    else
      KitAccessible::doAction(action);
  }

private:
  MorvelSelectBase *select_;
};

// A child that is not a widget of its own (a segment, a table row): the parent owns it and reads
// it by index, so it never outlives what it describes.
class VirtualChild : public QAccessibleInterface, public QAccessibleActionInterface {
public:
  VirtualChild(QAccessibleInterface *parent, int index) : parent_(parent), index_(index) {}

  // A client may still hold an interface after the parent has shrunk: with 3 children left, index
  // 3 is no longer valid. It becomes valid again if the count grows past it.
  bool isValid() const override { return parent_->isValid() && index_ < parent_->childCount(); }
  // No QObject stands behind this child, so Qt cannot find or drop the interface by its object.
  // VirtualChildren keeps track of it by id instead.
  QObject *object() const override { return nullptr; }
  QWindow *window() const override { return parent_->window(); }
  QAccessibleInterface *parent() const override { return parent_; }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString &) override {}
  // The action interface is the second base class and sits at its own address within the object,
  // so the cast must come before the conversion to a void pointer.
  void *interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
  }
  QStringList actionNames() const override { return {kPress}; }
  QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
  int index() const { return index_; }

private:
  QAccessibleInterface *parent_;
  int index_;
};

// Owns the virtual children of one parent interface, made on first use.
class VirtualChildren {
public:
  // Qt deletes interfaces along with their objects, but these have none, so each must be deleted
  // here by the id it was registered under.
  ~VirtualChildren() {
    for (QAccessible::Id id : std::as_const(ids_))
      QAccessible::deleteAccessibleInterface(id);
  }
  // Gives the same interface for an index each time, which keeps its id stable for clients and
  // lets indexOfChild compare pointers. make runs on the first request for an index, and
  // registering hands the new object to Qt's cache. Entries stay when the parent shrinks and serve
  // again if it grows.
  template <typename Make> QAccessibleInterface *get(int index, Make make) {
    if (const auto it = ids_.constFind(index); it != ids_.constEnd())
      return QAccessible::accessibleInterface(*it);
    QAccessibleInterface *child = make();
    ids_.insert(index, QAccessible::registerAccessibleInterface(child));
    return child;
  }

private:
  QHash<int, QAccessible::Id> ids_;
};

// One segment, read as a radio button. It looks up its segment by index at each query, so a
// changed label is read without a new interface.
class SegmentAccessible : public VirtualChild {
public:
  SegmentAccessible(QAccessibleInterface *parent, MorvelSegmentedBase *segmented, int index)
      : VirtualChild(parent, index), segmented_(segmented) {}

  QAccessible::Role role() const override { return QAccessible::RadioButton; }
  QString text(QAccessible::Text t) const override {
    // The interface can outlast a longer list of labels, so the index is checked before the
    // lookup.
    return t == QAccessible::Name && index() < segmented_->labels().size() ? segmented_->labels()[index()]
                                                                           : QString();
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.checkable = true;
    s.checked = segmented_->currentIndex() == index();
    // Keyboard focus belongs to the control as a whole, and the checked segment stands for it.
    s.focused = segmented_->hasFocus() && s.checked;
    return s;
  }
  QRect rect() const override {
    // toAlignedRect rounds outwards, so no part of the segment is cut off: x 10.4 with width 20.2
    // becomes x 10 with width 21. Only the corner then has to be mapped to the screen.
    const QRect local = segmented_->segmentRect(index()).toAlignedRect();
    return QRect(segmented_->mapToGlobal(local.topLeft()), local.size());
  }
  void doAction(const QString &action) override {
    if (action == kPress)
      segmented_->choose(index());
  }

private:
  MorvelSegmentedBase *segmented_;
};

// The segmented control is a radio group: one radio button per segment, the marked one checked.
class SegmentedAccessible : public KitAccessible {
public:
  explicit SegmentedAccessible(MorvelSegmentedBase *segmented)
      : KitAccessible(segmented, QAccessible::Grouping,
                      [segmented] { return segmented->labels().join(QStringLiteral(", ")); }),
        segmented_(segmented) {}

  int childCount() const override { return int(segmented_->labels().size()); }
  QAccessibleInterface *child(int index) const override {
    if (index < 0 || index >= childCount())
      return nullptr;
    // Qt declares child as const, while a new segment needs a non-const parent. Hence the cast,
    // and the mutable cache below.
    auto *self = const_cast<SegmentedAccessible *>(this);
    return children_.get(index,
                         [self, index] { return new SegmentAccessible(self, self->segmented_, index); });
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    // Comparing pointers works because child returns the cached interface for an index, not a new
    // one.
    for (int i = 0; i < childCount(); ++i) {
      if (this->child(i) == child)
        return i;
    }
    return -1;
  }

private:
  MorvelSegmentedBase *segmented_;
  mutable VirtualChildren children_;
};

// One table row, read as a list item. Cells "A-17", "" and "Open" under the labels "Ref", "Owner"
// and "State" give the name "A-17, Open" and the description "Ref: A-17, State: Open".
class TableRowAccessible : public VirtualChild {
public:
  TableRowAccessible(QAccessibleInterface *parent, MorvelTableBase *table, int index)
      : VirtualChild(parent, index), table_(table) {}

  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QString text(QAccessible::Text t) const override {
    // The row may have gone since the interface was made. It then has no text, and its cells are
    // not asked for.
    if (index() >= table_->rowCount())
      return {};
    // The row reads its cells in column order, and the column's label with each in the description.
    QStringList values;
    QStringList described;
    const auto specs = table_->columnSpecs();
    for (int c = 0; c < specs.size(); ++c) {
      // a column hidden for room is still read; one the person hid is not
      if (table_->columnChoice(c) == false)
        continue;
      // Empty cells are left out of both lists, so the joined text has no stray commas.
      const QString value = table_->cellText(index(), c);
      if (value.isEmpty())
        continue;
      values << value;
      described << specs[c].label + QStringLiteral(": ") + value;
    }
    if (t == QAccessible::Name)
      return values.join(QStringLiteral(", "));
    if (t == QAccessible::Description)
      return described.join(QStringLiteral(", "));
    return {};
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.selectable = true;
    s.focusable = true;
    // The selection is held by row key, not by position, so the index is turned into a key first.
    s.selected = table_->selected().contains(table_->keyAt(index()));
    s.focused = table_->hasFocus() && table_->currentIndex() == index();
    // A row without a widget can still be read and pressed, since both go through the table by
    // index.
    s.offscreen = !table_->rowWidget(index());
    return s;
  }
  QRect rect() const override { return table_->rowRect(index()); }
  void doAction(const QString &action) override {
    if (action == kPress)
      table_->click(index());
  }

private:
  MorvelTableBase *table_;
};

// The table reads as a list of its rows (all of them, also those scrolled out of view, which have
// no widget), each row naming its cells and telling whether it is selected.
class TableAccessible : public KitAccessible {
public:
  explicit TableAccessible(MorvelTableBase *table)
      : KitAccessible(table, QAccessible::List,
                      [table] {
                        // Unless a name is set on the widget, the table is named by its column
                        // labels, such as "Ref, Owner, State".
                        QStringList labels;
                        for (const auto &spec : table->columnSpecs())
                          labels << spec.label;
                        return labels.join(QStringLiteral(", "));
                      }),
        table_(table) {}

  QString text(QAccessible::Text t) const override {
    // With no rows to read, the table's own text for that case becomes the description, ahead of
    // one set on the widget.
    if (t == QAccessible::Description && table_->rowCount() == 0)
      return table_->emptyText();
    return KitAccessible::text(t);
  }
  int childCount() const override { return table_->rowCount(); }
  QAccessibleInterface *child(int index) const override {
    if (index < 0 || index >= childCount())
      return nullptr;
    auto *self = const_cast<TableAccessible *>(this);
    return children_.get(index, [self, index] { return new TableRowAccessible(self, self->table_, index); });
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    // Rules out anything but a row of this very table before the search, which would otherwise
    // make an interface for each row only to find no match.
    const auto *row = dynamic_cast<const TableRowAccessible *>(child);
    if (!row || row->parent() != this)
      return -1;
    for (int i = 0; i < childCount(); ++i) {
      if (this->child(i) == child)
        return i;
    }
    return -1;
  }
  // The table widget holds the keyboard focus, not the row, so the current row is named here for
  // clients that follow the focus. Without focus or a current row there is none.
  QAccessibleInterface *focusChild() const override {
    return table_->hasFocus() && table_->currentIndex() >= 0 ? child(table_->currentIndex()) : nullptr;
  }

private:
  MorvelTableBase *table_;
  mutable VirtualChildren children_;
};

// A sidebar entry, read as a list item under its label; a press taps the row as a click would.
class SidebarRowAccessible : public KitAccessible {
public:
  explicit SidebarRowAccessible(MorvelSidebarRow *row)
      : KitAccessible(
            row, QAccessible::ListItem, [row] { return row->item().label; }, [row] { row->tap(); }),
        row_(row) {}

  QString text(QAccessible::Text t) const override {
    // The badge is read as the description and stays out of the name. An item without a badge
    // gives an empty text.
    if (t == QAccessible::Description)
      return row_->item().badge.value_or(QString());
    return KitAccessible::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.selectable = true;
    s.selected = row_->isSelected();
    // Replaces the flag Qt worked out from widget focus: the focused row is the one on which the
    // sidebar shows its cursor.
    s.focused = row_->sidebar()->cursorShownOn(row_->item().id);
    return s;
  }

private:
  MorvelSidebarRow *row_;
};

// A menu entry that reads its label, its check mark and its highlight from the row widget.
class MenuRowAccessible : public KitAccessible {
public:
  explicit MenuRowAccessible(MorvelMenuRow *row)
      : KitAccessible(
            row, QAccessible::MenuItem, [row] { return row->item().label; },
            [row] {
              // The row does not choose by itself; the panel around it does, by the row's index.
              // Under any other parent the press does nothing.
              if (auto *panel = qobject_cast<MorvelMenuPanel *>(row->parentWidget()))
                panel->choose(row->index());
            }),
        row_(row) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // The check icon is what marks a chosen entry. A row with another icon, or none, is therefore
    // reported as not checkable, rather than as an unchecked option.
    const bool checkMark = row_->item().icon == MorvelIcons::check;
    s.checkable = checkMark;
    s.checked = checkMark;
    // The highlighted row counts as the focused one, whatever Qt says of the widget's own focus.
    s.focused = row_->hovered();
    return s;
  }

private:
  MorvelMenuRow *row_;
};

class BannerAccessible : public KitAccessible {
public:
  explicit BannerAccessible(MorvelBanner *banner)
      : KitAccessible(banner, QAccessible::StaticText, [banner] { return banner->message(); }),
        banner_(banner) {}

  // Danger and warning banners are alerts: a screen reader speaks them when they appear.
  QAccessible::Role role() const override {
    // Takes the place of the fixed role passed to the constructor and is worked out at each query,
    // so it follows the banner's kind.
    return banner_->isAlert() ? QAccessible::AlertMessage : QAccessible::StaticText;
  }
  // The message is the banner's own: its label inside is not read a second time.
  int childCount() const override { return 0; }
  QAccessibleInterface *child(int) const override { return nullptr; }

private:
  MorvelBanner *banner_;
};

// Reads the message of an empty area as static text and passes on its busy state. The widgets
// inside are hidden from the reader so that the message is not read twice.
class EmptyAccessible : public KitAccessible {
public:
  explicit EmptyAccessible(MorvelEmpty *empty)
      : KitAccessible(empty, QAccessible::StaticText, [empty] { return empty->message(); }), empty_(empty) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.busy = empty_->busy();
    return s;
  }
  int childCount() const override { return 0; }
  QAccessibleInterface *child(int) const override { return nullptr; }

private:
  MorvelEmpty *empty_;
};

class LabelAccessible : public KitAccessible {
public:
  explicit LabelAccessible(MorvelLabel *label)
      : KitAccessible(label, QAccessible::StaticText, [label] { return label->text(); }), label_(label) {}

  // A form row's label labels its control (the buddy).
  QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
  relations(QAccessible::Relation match) const override {
    auto out = QAccessibleWidget::relations(match);
    // The relation is added only when the caller asks for it and a buddy is set; a buddy for which
    // Qt finds no interface is skipped.
    if (QWidget *buddy = label_->buddy(); buddy && (match & QAccessible::Label)) {
      if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(buddy))
        out.append({iface, QAccessible::Label});
    }
    return out;
  }

private:
  MorvelLabel *label_;
};

// Static text that a screen reader reads whole (its name) and, through the text interface, by
// character, word and line from the caret, with the selection the user made.
class SelectableTextAccessible : public KitAccessible, public QAccessibleTextInterface {
public:
  explicit SelectableTextAccessible(MorvelSelectableText *text)
      : KitAccessible(text, QAccessible::StaticText, [text] { return text->text(); }), view_(text) {}

  // Clients find the text interface only through this cast. Other types, such as the action
  // interface, are left to the base.
  void *interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface *>(this);
    return KitAccessible::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.selectableText = true;
    s.multiLine = true;
    return s;
  }
  // The viewport and the hidden scroll bars of the view are no parts of the text.
  int childCount() const override { return 0; }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }

  using KitAccessible::text;
  // The end is exclusive: start 2 and end 5 give characters 2, 3 and 4. The using declaration
  // keeps the overload for names and descriptions visible beside this one.
  QString text(int start, int end) const override { return shown().mid(start, end - start); }
  int characterCount() const override { return shown().size(); }

  void selection(int index, int *start, int *end) const override {
    const QTextCursor cursor = view_->textCursor();
    *start = *end = 0;
    // Only selection 0 can exist. Another index, or no selection, leaves both ends at 0.
    if (index == 0 && cursor.hasSelection()) {
      *start = cursor.selectionStart();
      *end = cursor.selectionEnd();
    }
  }
  int selectionCount() const override { return view_->hasSelectedText() ? 1 : 0; }
  // The view has a single selection, so a new one replaces it.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    // A length of 0 clears the selection and leaves the caret where it was.
    if (index == 0)
      view_->setSelection(view_->textCursor().position(), 0);
  }
  void setSelection(int index, int start, int end) override {
    // Qt gives a start and an end, the view takes a start and a length: 3 to 8 becomes start 3,
    // length 5.
    if (index == 0)
      view_->setSelection(start, end - start);
  }
  int cursorPosition() const override { return view_->textCursor().position(); }
  void setCursorPosition(int position) override { view_->setSelection(position, 0); }

  QRect characterRect(int offset) const override {
    if (offset < 0 || offset >= characterCount())
      return {};
    // The width is the distance to the next caret: left edges of 10 and 17 give 7. When the next
    // caret is on another line, or not to the right, as in right-to-left text, that distance is no
    // width, and the font's advance for the character is used.
    const QRect at = caretRect(offset);
    const QRect next = caretRect(offset + 1);
    const int width = next.top() == at.top() && next.left() > at.left()
                          ? next.left() - at.left()
                          : view_->fontMetrics().horizontalAdvance(shown().at(offset));
    // Caret rectangles are relative to the viewport, so the viewport maps them to the screen, not
    // the view around it.
    return {view_->viewport()->mapToGlobal(at.topLeft()), QSize(width, at.height())};
  }
  int offsetAtPoint(const QPoint &point) const override {
    const QPoint local = view_->viewport()->mapFromGlobal(point);
    // cursorForPosition finds the nearest position even for a point far from the text, so points
    // outside the viewport are turned away first.
    if (!view_->viewport()->rect().contains(local))
      return -1;
    return view_->cursorForPosition(local).position();
  }
  // Only the start is brought into view; the end is not used.
  void scrollToSubstring(int start, int) override { view_->scrollIntoView(start); }
  // All of it is in one font and colour.
  QString attributes(int, int *start, int *end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

private:
  // The text as the view holds it, one character for each caret position ("\r\n" is one break).
  QString shown() const {
    // Raw text ends each block with a single separator character, and a single newline replaces
    // it. Offsets thus equal cursor positions: in "ab", a break and "cd", the c is at 3 in both.
    QString raw = view_->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
  }
  QRect caretRect(int offset) const {
    QTextCursor cursor(view_->document());
    // The place after the last character is allowed, since characterRect asks for it. Beyond that,
    // QTextCursor would refuse to move.
    cursor.setPosition(qBound(0, offset, characterCount()));
    return view_->cursorRect(cursor);
  }

  MorvelSelectableText *view_;
};

class SheetAccessible : public KitAccessible {
public:
  explicit SheetAccessible(MorvelSheet *sheet)
      : KitAccessible(sheet, QAccessible::Dialog, [sheet] { return sheet->title(); }), sheet_(sheet) {}

  QString text(QAccessible::Text t) const override {
    // The subtitle fills in only when no description has been set on the widget.
    if (t == QAccessible::Description && sheet_->accessibleDescription().isEmpty())
      return sheet_->subtitle();
    return KitAccessible::text(t);
  }

private:
  MorvelSheet *sheet_;
};

// The casts are tried in order and the first match wins, so a class derived from another one in
// this list must come before it. The class name is ignored because the casts look at the object
// itself. Null leaves an object to Qt's other factories and built-in interfaces. Qt owns the
// interface returned.
QAccessibleInterface *kitFactory(const QString &, QObject *object) {
  auto *w = qobject_cast<QWidget *>(object);
  if (!w)
    return nullptr;
  if (auto *button = qobject_cast<MorvelButton *>(w))
    return new ButtonAccessible(button);
  if (auto *select = qobject_cast<MorvelSelectBase *>(w))
    return new SelectAccessible(select);
  if (auto *segmented = qobject_cast<MorvelSegmentedBase *>(w))
    return new SegmentedAccessible(segmented);
  if (auto *table = qobject_cast<MorvelTableBase *>(w))
    return new TableAccessible(table);
  if (auto *row = qobject_cast<MorvelSidebarRow *>(w))
    return new SidebarRowAccessible(row);
  if (auto *sidebar = qobject_cast<MorvelSidebar *>(w))
    return new KitAccessible(sidebar, QAccessible::List, [] { return morvel_texts::navigation(); });
  if (auto *row = qobject_cast<MorvelMenuRow *>(w))
    return new MenuRowAccessible(row);
  if (auto *panel = qobject_cast<MorvelMenuPanel *>(w))
    return new KitAccessible(panel, QAccessible::PopupMenu, [] { return morvel_texts::menu(); });
  if (auto *backdrop = qobject_cast<MorvelLayerBackdrop *>(w))
    return new KitAccessible(backdrop, QAccessible::Button, {}, [backdrop] { backdrop->press(); });
  if (auto *sheet = qobject_cast<MorvelSheet *>(w))
    return new SheetAccessible(sheet);
  if (auto *banner = qobject_cast<MorvelBanner *>(w))
    return new BannerAccessible(banner);
  if (auto *badge = qobject_cast<MorvelBadge *>(w))
    return new KitAccessible(badge, QAccessible::StaticText, [badge] { return badge->label(); });
  if (auto *empty = qobject_cast<MorvelEmpty *>(w))
    return new EmptyAccessible(empty);
  if (auto *label = qobject_cast<MorvelLabel *>(w))
    return new LabelAccessible(label);
  if (auto *text = qobject_cast<MorvelSelectableText *>(w))
    return new SelectableTextAccessible(text);
  if (auto *cell = qobject_cast<MorvelTwoLineCell *>(w)) {
    return new KitAccessible(cell, QAccessible::StaticText, [cell] {
      // The second line is added only when there is one, so "Main" alone does not read as "Main"
      // with a trailing comma.
      return cell->second().isEmpty() ? cell->first() : cell->first() + QStringLiteral(", ") + cell->second();
    });
  }
  if (auto *icon = qobject_cast<MorvelIcon *>(w))
    return new KitAccessible(icon, QAccessible::Graphic, [icon] { return morvelGlyphName(icon->icon()); });
  if (auto *spinner = qobject_cast<MorvelSpinner *>(w))
    return new KitAccessible(spinner, QAccessible::Animation, {});
  // The clear button is recognised by its place, not its class: its parent must be a search field
  // that names this widget as its clear button. A widget without a parent fails the cast, which
  // accepts null.
  if (auto *search = qobject_cast<MorvelSearchField *>(w->parentWidget());
      search && w == search->clearButton()) {
    return new KitAccessible(w, QAccessible::Button, {}, [search] { search->clear(); });
  }
  return nullptr;
}

} // namespace

// The initialiser of the static runs once, however often this is called, so repeated calls do no
// harm.
void morvelInstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(kitFactory);
    return true;
  }();
  (void)installed;
}

QString morvelAccessibleName(QWidget *widget) {
  // A null widget, or one without an interface, gives an empty name. The interface stays in Qt's
  // cache and must not be deleted here.
  QAccessibleInterface *iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
  return iface ? iface->text(QAccessible::Name) : QString();
}

void morvelNotifyAccessible(QWidget *widget, QAccessible::Event event) {
  if (!QAccessible::isActive())
    return; // nobody listens: do not make interfaces for nothing
  // Qt passes the event on before updateAccessibility returns and does not take ownership, so it
  // can live on the stack.
  QAccessibleEvent e(widget, event);
  QAccessible::updateAccessibility(&e);
}

} // namespace norvale
