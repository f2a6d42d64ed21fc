// What a screen reader finds in the kit. The kit paints its own controls, so without these
// interfaces a screen reader would meet nameless, roleless boxes; the walk over the gallery's
// whole window keeps every focusable piece named as pieces are added.
#include "gallery_window.h"

#include "kit/morvel_app.h"
#include "kit/morvel_badge.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_form_row.h"
#include "kit/morvel_label.h"
#include "kit/morvel_layer.h"
#include "kit/morvel_menu.h"
#include "kit/morvel_segmented.h"
#include "kit/morvel_select.h"
#include "kit/morvel_selectable_text.h"
#include "kit/morvel_sheet.h"
#include "kit/morvel_sidebar.h"
#include "kit/morvel_table.h"
#include "kit/morvel_text_field.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_timing.h"
#include "table_rows.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using namespace norvale;

namespace {

// Qt keeps the returned interface in its own cache and frees it with the widget, so callers here
// neither delete it nor use it once the widget is gone. The tests hold on to one pointer and ask
// it again after each change.
QAccessibleInterface *iface(QWidget *w) {
  return QAccessible::queryAccessibleInterface(w);
}

// Builds the failure text for one node. A virtual node, such as a table row or a segment, has no
// QObject behind it, so the class and object name are replaced by a fixed word instead of going
// through a null pointer.
QString describe(QAccessibleInterface *node) {
  QObject *o = node->object();
  return QStringLiteral("role %1 %2 \"%3\"")
      .arg(int(node->role()))
      .arg(o ? QString::fromLatin1(o->metaObject()->className()) + QLatin1Char('#') + o->objectName()
             : QStringLiteral("(virtual)"))
      .arg(node->text(QAccessible::Text::Name));
}

// What one walk gathers. The recursion adds to a single instance, so each check starts with a
// fresh one; reusing it would mix the counts and roles of two trees.
struct Walk {
  QStringList unnamed;
  int focusable = 0;
  QSet<QAccessible::Role> roles;
};

// Goes depth first, taking a node before its children. A null or invalid node ends its branch. The
// root is at depth 0, so nodes down to depth 60 are read and anything deeper is dropped without a
// message, which keeps a tree that loops back on itself from recursing forever.
void walk(QAccessibleInterface *node, Walk &out, int depth = 0) {
  if (!node || !node->isValid() || depth > 60)
    return;
  const QAccessible::State state = node->state();
  // Taken before the filter below, so a role in the set may come from a node that cannot take
  // focus or is invisible.
  out.roles.insert(node->role());
  // Only the node itself is passed over here; its children are still walked. Being offscreen is no
  // excuse, so a focusable row scrolled out of view needs a name too.
  if (state.focusable && !state.invisible) {
    ++out.focusable;
    // A name made of spaces alone counts as no name.
    if (node->text(QAccessible::Name).trimmed().isEmpty())
      out.unnamed << describe(node);
  }
  for (int i = 0; i < node->childCount(); ++i)
    walk(node->child(i), out, depth + 1);
}

} // namespace

// Each test builds its own widgets and reads them back through iface(), so the tests do not depend
// on one another, only on the settings made in initTestCase().
class MorvelAccessibilityTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once, before the first test. Both settings sit in objects shared by the whole process,
  // and this class does not put them back, so they hold for each test below.
  void initTestCase() {
    MorvelTiming::current().animations = false;
    MorvelTheme::instance().setBrightnessOverride(MorvelBrightness::light);
  }

  // Every focusable piece of the gallery, with its sheet and its menu open too, has a name.
  void galleryHasNoFocusablePieceWithoutAName() {
    std::unique_ptr<MorvelApp> app(buildKitGallery());
    app->resize(1320, 1180);
    app->show();
    // The walk ignores invisible nodes, so the window has to be up first. On a hidden one, the
    // list of unnamed pieces could be empty merely because nothing was looked at.
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    Walk page;
    walk(iface(app.get()), page);
    QVERIFY2(page.unnamed.isEmpty(), qPrintable(page.unnamed.join('\n')));
    // the walk reached the pieces, virtual ones included (table rows, segments)
    QVERIFY2(page.focusable > 200, qPrintable(QString::number(page.focusable)));
    // Checked one role at a time, so that a failure prints the number of the role that was not
    // met.
    for (QAccessible::Role role :
         {QAccessible::Button, QAccessible::ComboBox, QAccessible::RadioButton, QAccessible::List,
          QAccessible::ListItem, QAccessible::EditableText, QAccessible::AlertMessage})
      QVERIFY2(page.roles.contains(role), qPrintable(QString::number(int(role))));

    // From here the walk starts at the top layer, not at the app, so a dialog role found in it
    // must come from the sheet and not from the page beneath.
    openGallerySheet(app.get());
    Walk sheet;
    walk(iface(app->topLayer()), sheet);
    QVERIFY2(sheet.unnamed.isEmpty(), qPrintable(sheet.unnamed.join('\n')));
    QVERIFY(sheet.roles.contains(QAccessible::Dialog));
    app->pop();
    // Keeps handling events until the layer has left the list. Opening the menu earlier could
    // leave the sheet's layer among those topLayer() has to choose from.
    QTRY_VERIFY(app->layers().isEmpty());

    openGalleryMenu(app.get());
    Walk menu;
    walk(iface(app->topLayer()), menu);
    QVERIFY2(menu.unnamed.isEmpty(), qPrintable(menu.unnamed.join('\n')));
    QVERIFY(menu.roles.contains(QAccessible::PopupMenu));
    QVERIFY(menu.roles.contains(QAccessible::MenuItem));
    app->pop();
    QTRY_VERIFY(app->layers().isEmpty());

    // and the walk does catch a piece left without a name (a drop-down without label or placeholder)
    auto *nameless = new MorvelSelect<int>({{1, "Field"}}, std::nullopt, {}, QString(), 120, app->home());
    // A child added to a window already on screen stays hidden until it is told to show, and the
    // walk would then pass over it.
    nameless->show();
    Walk caught;
    walk(iface(app.get()), caught);
    // The first walk of this page found none, so the single entry must be the drop-down just
    // added.
    QCOMPARE(caught.unnamed.size(), 1);
    QVERIFY2(caught.unnamed.first().contains("MorvelSelect"), qPrintable(caught.unnamed.first()));
  }

  // The three buttons differ in what they are given: a text and a callback, an icon in place of
  // the text, and a text with no callback.
  void buttonsReadTheirLabelPurposeAndState() {
    int pressed = 0;
    MorvelButton save("Save", MorvelButtonKind::primary, [&] { ++pressed; });
    MorvelButton refresh(QString(), MorvelButtonKind::plain, [] {});
    refresh.setIcon(MorvelIcons::refresh);
    MorvelButton idle("Route", MorvelButtonKind::secondary);
    QCOMPARE(iface(&save)->role(), QAccessible::Button);
    QCOMPARE(iface(&save)->text(QAccessible::Name), QString("Save"));
    // The label is an empty string, so this name can only come with the icon set above.
    QCOMPARE(iface(&refresh)->text(QAccessible::Name), QString("Refresh"));
    // No callback was passed to this button, and that alone makes it read as disabled; the refresh
    // button gets an empty one.
    QVERIFY(iface(&idle)->state().disabled);
    QVERIFY(!iface(&save)->state().disabled);
    // Pressing through the interface must run the same callback as a click, and before doAction()
    // returns, since the count is read on the next line.
    iface(&save)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(pressed, 1);
    // While busy the button reads as both busy and disabled, and a press is swallowed: the count
    // stays at 1 from the press before.
    save.setBusy(true);
    QVERIFY(iface(&save)->state().busy);
    QVERIFY(iface(&save)->state().disabled);
    iface(&save)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(pressed, 1);
  }

  // The form row's label is the field's name, also after the field swapped its editor.
  void formRowNamesItsField() {
    auto *field = new MorvelTextField;
    field->setMaxLines(4);
    MorvelFormRow row("Note", field, "Only staff see this note.");
    // Asks the inner editor, not the field around it, because the editor is what carries the role,
    // name and description here.
    QAccessibleInterface *editor = iface(field->editor());
    QCOMPARE(editor->role(), QAccessible::EditableText);
    QCOMPARE(editor->text(QAccessible::Name), QString("Note"));
    QCOMPARE(editor->text(QAccessible::Description), QString("Only staff see this note."));
    field->setObscure(true); // a new, one-line editor
    QVERIFY(field->lineEdit());
    // Asks for the editor afresh. The interface fetched above belongs to the editor that was
    // replaced and must not be used after the swap.
    QCOMPARE(iface(field->editor())->text(QAccessible::Name), QString("Note"));
    const auto labelled = iface(row.labelWidget())->relations(QAccessible::Label);
    QCOMPARE(labelled.size(), 1);
    // The relation leads to the field and not to its inner editor, so it still holds after the
    // editor was swapped.
    QCOMPARE(labelled.first().first->object(), field);
    MorvelTextField bare;
    bare.setPlaceholder("User name");
    // Without a form row to name it, the field falls back on its placeholder.
    QCOMPARE(iface(bare.editor())->text(QAccessible::Name), QString("User name"));
  }

  void selectReadsItsValueAndWhetherItIsOpen() {
    MorvelApp app(new QWidget, "Norvale");
    app.resize(600, 400);
    auto *select = new MorvelSelect<int>(
        {{1, "Field"}, {2, "Billing"}}, 2, [](const int &) {}, "Choose a group", 260);
    // Declared after app so that it is destroyed first and leaves its parent's list of children.
    // The other way round, the parent would try to delete an object that lives on the stack.
    MorvelFormRow row("Group", select);
    row.setParent(app.home());
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QAccessibleInterface *box = iface(select);
    QCOMPARE(box->role(), QAccessible::ComboBox);
    QCOMPARE(box->text(QAccessible::Name), QString("Group"));
    QCOMPARE(box->text(QAccessible::Value), QString("Billing"));
    QVERIFY(box->state().collapsed && !box->state().expanded);
    box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    // The same interface pointer as before the menu opened, so the state has to be worked out at
    // each call and not kept from the first.
    QVERIFY(box->state().expanded);
    auto *panel = qobject_cast<MorvelMenuPanel *>(app.topLayer()->content());
    QCOMPARE(iface(panel)->role(), QAccessible::PopupMenu);
    // Rows follow the order of the options, so index 1 is the option with value 2, the one the
    // drop-down was made with.
    QAccessibleInterface *billing = iface(panel->rows()[1]);
    QCOMPARE(billing->role(), QAccessible::MenuItem);
    QCOMPARE(billing->text(QAccessible::Name), QString("Billing"));
    QVERIFY(billing->state().checked);
    QVERIFY(!iface(panel->rows()[0])->state().checked);
    select->setValue(std::nullopt);
    // With nothing chosen the value is empty; the placeholder "Choose a group" must not be read
    // out as if it were a choice.
    QCOMPARE(box->text(QAccessible::Value), QString());
  }

  void segmentedIsARadioGroup() {
    QList<QString> told;
    MorvelSegmented<QString> seg({{"all", "All"}, {"open", "Open"}, {"mine", "Mine"}}, QString("open"),
                                 [&](const QString &v) { told << v; });
    QAccessibleInterface *group = iface(&seg);
    QCOMPARE(group->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
      QAccessibleInterface *segment = group->child(i);
      QCOMPARE(segment->role(), QAccessible::RadioButton);
      // "open" is the second option, so only index 1 may be checked.
      QCOMPARE(segment->state().checked, i == 1);
      QCOMPARE(group->indexOfChild(segment), i);
    }
    QCOMPARE(group->child(2)->text(QAccessible::Name), QString("Mine"));
    group->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Comparing the whole list also proves that one press reports just once.
    QCOMPARE(told, QList<QString>{"mine"});
    // The test sets the new value itself, as the owner of the control would on hearing the
    // callback, and then checks that the mark moved from index 1 to index 2.
    seg.setValue(QString("mine"));
    QVERIFY(group->child(2)->state().checked);
    QVERIFY(!group->child(1)->state().checked);
  }

  void sidebarRowsTellSelectionAndBadge() {
    MorvelSidebar sidebar;
    sidebar.setItems({{"inbox", "Inbox", MorvelIcons::inbox, QString("24")},
                      {"groups", "Groups", MorvelIcons::groups, std::nullopt}});
    sidebar.setSelected("inbox");
    QAccessibleInterface *inbox = iface(sidebar.row("inbox"));
    QCOMPARE(inbox->role(), QAccessible::ListItem);
    QCOMPARE(inbox->text(QAccessible::Name), QString("Inbox"));
    // The badge goes into the description, so the name stays plain "Inbox" whatever the count.
    QCOMPARE(inbox->text(QAccessible::Description), QString("24"));
    QVERIFY(inbox->state().selected);
    QVERIFY(!iface(sidebar.row("groups"))->state().selected);
    QCOMPARE(iface(&sidebar)->role(), QAccessible::List);
  }

  // Each row runs the test below once. Tone and role travel as int, and the test casts the tone
  // back.
  void bannersAlertForDangerAndWarning_data() {
    QTest::addColumn<int>("tone");
    QTest::addColumn<int>("role");
    QTest::newRow("danger") << int(MorvelTone::danger) << int(QAccessible::AlertMessage);
    QTest::newRow("warning") << int(MorvelTone::warning) << int(QAccessible::AlertMessage);
    QTest::newRow("success") << int(MorvelTone::success) << int(QAccessible::StaticText);
    QTest::newRow("neutral") << int(MorvelTone::neutral) << int(QAccessible::StaticText);
  }
  void bannersAlertForDangerAndWarning() {
    QFETCH(int, tone);
    QFETCH(int, role);
    MorvelBanner banner("Cannot reach the server (connection refused).", MorvelTone(tone));
    QCOMPARE(int(iface(&banner)->role()), role);
    QCOMPARE(iface(&banner)->text(QAccessible::Name),
             QString("Cannot reach the server (connection refused)."));
    QCOMPARE(iface(&banner)->childCount(), 0); // the message is read once
  }

  void displayPiecesReadTheirText() {
    MorvelBadge badge("Waiting", MorvelTone::neutral);
    QCOMPARE(iface(&badge)->text(QAccessible::Name), QString("Waiting"));
    // The second argument starts it busy; setBusy(false) below must clear the state.
    MorvelEmpty loading("Loading tickets…", true);
    QCOMPARE(iface(&loading)->text(QAccessible::Name), QString("Loading tickets…"));
    QVERIFY(iface(&loading)->state().busy);
    loading.setBusy(false);
    QVERIFY(!iface(&loading)->state().busy);
  }

  // Selectable text reads as static text: whole as its name, and by the caret and the selection
  // through the text interface, in the positions the view uses.
  void selectableTextReadsWholeAndByTheCaret() {
    MorvelSelectableText view("Since Monday.\r\nSeveral households.");
    // Takes the height the text needs at this width, so both lines fit in the view.
    view.resize(400, view.heightForWidth(400));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface *node = iface(&view);
    QCOMPARE(node->role(), QAccessible::StaticText);
    QCOMPARE(node->text(QAccessible::Name), view.text());
    QVERIFY(node->state().readOnly && node->state().selectableText && node->state().focusable);
    QCOMPARE(node->childCount(), 0); // no viewport, no scroll bars
    QAccessibleTextInterface *text = node->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 13 + 1 + 19); // "\r\n" is one line break
    // Positions count the break as one character: the first line fills 0 to 12, the break is 13,
    // and "Several" runs from 14 up to, but not including, 21.
    QCOMPARE(text->text(14, 21), QString("Several"));

    // The view takes a start and a length, the interface gives a start and an end, so 14 and 7
    // must come back as 14 and 21.
    view.setSelection(14, 7);
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(QPair(start, end), QPair(14, 21));
    // Moving the caret drops the selection, as it does in any text view.
    text->setCursorPosition(6);
    QCOMPARE(text->selectionCount(), 0);
    QCOMPARE(text->cursorPosition(), 6);
    // The first argument is the index of the selection; the other two are its start and end.
    text->setSelection(0, 0, 5);
    QCOMPARE(view.selectedText(), QString("Since"));

    const QRect second = text->characterRect(1);
    QVERIFY(second.width() > 0 && second.height() > 0);
    // Both calls work in screen coordinates. The point lies one pixel inside the left edge of
    // character 1 and at half its height, so it must lead back to offset 1.
    QCOMPARE(text->offsetAtPoint(QPoint(second.left() + 1, second.center().y())), 1);
    // A point outside the view belongs to no character, hence -1.
    QCOMPARE(text->offsetAtPoint(view.mapToGlobal(QPoint(-5, -5))), -1);

    view.setText("Replaced the amplifier.");
    QCOMPARE(node->text(QAccessible::Name), QString("Replaced the amplifier."));
  }

  // The sheet is a dialog named by its title; "Close" is its backdrop's, a button of its own.
  void sheetIsADialogApartFromItsBackdrop() {
    MorvelApp app(new QWidget, "Norvale");
    app.resize(800, 600);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    (void)showMorvelSheet<int>(
        &app, [] { return new MorvelSheet("Route T1002", "Line 3 drops every evening", new QLineEdit, {}); });
    MorvelLayer *layer = app.topLayer();
    QAccessibleInterface *sheet = iface(layer->content());
    QCOMPARE(sheet->role(), QAccessible::Dialog);
    QCOMPARE(sheet->text(QAccessible::Name), QString("Route T1002"));
    QCOMPARE(sheet->text(QAccessible::Description), QString("Line 3 drops every evening"));
    QVERIFY(sheet->state().focused);
    QAccessibleInterface *backdrop = iface(layer->backdrop());
    QCOMPARE(backdrop->role(), QAccessible::Button);
    QCOMPARE(backdrop->text(QAccessible::Name), QString("Close"));
    // If the sheet sat inside the backdrop, a screen reader would find the whole dialog within a
    // button called "Close".
    QVERIFY(!layer->backdrop()->isAncestorOf(layer->content()));
    QVERIFY(iface(layer)->text(QAccessible::Name).isEmpty());
    backdrop->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(app.layers().isEmpty());
  }

  // Every row reads its cells, in view or not, and tells whether it is the selected one.
  void tableReadsEveryRowAndItsSelection() {
    using test::Item;
    MorvelTable<Item> table(test::keyAndStateColumns(), [](const Item &i) { return i.key; });
    table.setRows(test::items(50));
    // Hands the reported keys straight back to the table, so a press on a row further down ends up
    // as the table's selection.
    table.setOnSelect([&](const QSet<QString> &keys) { table.setSelected(keys); });
    // Far too low for 50 rows, which is what leaves row 30 without a widget.
    table.resize(400, 26 + 1 + 40 * 5);
    table.show();
    // Waits for an active window, not merely an exposed one, because a widget only has the focus
    // in the active window and the focus is checked below.
    QVERIFY(QTest::qWaitForWindowActive(&table));
    QAccessibleInterface *list = iface(&table);
    QCOMPARE(list->role(), QAccessible::List);
    // The table has no title of its own, so its name is put together from the column headings.
    QCOMPARE(list->text(QAccessible::Name), QString("Key, State"));
    QCOMPARE(list->childCount(), 50);
    QAccessibleInterface *far = list->child(30); // no widget: scrolled out of view
    QVERIFY(!table.rowWidget(30));
    QCOMPARE(far->role(), QAccessible::ListItem);
    QCOMPARE(far->text(QAccessible::Name), QString("K30, New"));
    QCOMPARE(far->text(QAccessible::Description), QString("Key: K30, State: New"));
    QVERIFY(far->state().offscreen);
    QCOMPARE(list->child(2)->text(QAccessible::Name), QString("K2, Open"));
    QCOMPARE(list->indexOfChild(far), 30);
    table.setSelected({"K2"});
    QVERIFY(list->child(2)->state().selected);
    QVERIFY(!far->state().selected);
    far->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press replaces the selection: K2, set just before, is no longer in it.
    QCOMPARE(table.selected(), QSet<QString>{"K30"});
    QVERIFY(far->state().selected && far->state().focused);
    // Compares pointers, so the table must hand out the same interface for a row each time and not
    // a new one per call.
    QCOMPARE(list->focusChild(), far);
    table.setRows({});
    QCOMPARE(list->childCount(), 0);
    // The row is gone but the interface must still be there to be asked, since a screen reader may
    // hold on to it; it answers that it is no longer valid.
    QVERIFY(!far->isValid());
  }
};

// Supplies main() with an application object and runs the private slots. The class is declared in
// a .cpp file, so moc's output has to be included after it.
QTEST_MAIN(MorvelAccessibilityTest)
#include "morvel_accessibility_test.moc"
