/*
 * Builds a page of sample widgets from the kit, set beside a sidebar, with a sheet and a menu that
 * can be opened over it. Small builders each return a widget without a parent, and the layout or
 * container that takes it in becomes its owner. Where a sample reacts to a choice, its handler
 * writes the new value back to the widget. Those handlers hold a QPointer, so a late call finds
 * null and not a destroyed widget. The light and dark switch acts on the one shared theme, so it
 * reaches beyond its own page.
 */
#include "gallery_window.h"

#include "kit/morvel_app.h"
#include "kit/morvel_badge.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_button.h"
#include "kit/morvel_editor_style.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_form_row.h"
#include "kit/morvel_icon.h"
#include "kit/morvel_label.h"
#include "kit/morvel_menu.h"
#include "kit/morvel_scaffold.h"
#include "kit/morvel_search_field.h"
#include "kit/morvel_segmented.h"
#include "kit/morvel_select.h"
#include "kit/morvel_selectable_text.h"
#include "kit/morvel_sheet.h"
#include "kit/morvel_sidebar.h"
#include "kit/morvel_split_pane.h"
#include "kit/morvel_split_view.h"
#include "kit/morvel_table.h"
#include "kit/morvel_text_field.h"
#include "kit/morvel_theme.h"
#include "kit/morvel_two_line_cell.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace norvale {

namespace {

// Filled by position in sampleTickets, so a change in the order of the fields must be made there
// too.
struct SampleTicket {
  QString id;
  QString subject;
  QString network;
  QString state;
  MorvelTone tone;
  QString group;
  QString assignee;
  QString source;
  QString age;
};

std::vector<SampleTicket> sampleTickets(int n) {
  static const QStringList states{"New", "Open", "Waiting", "Resolved", "Closed"};
  // Runs parallel to the states: one index picks from both, so entry 2 makes Waiting neutral. A
  // new state needs a tone at the same place and a larger divisor in the loop.
  static const MorvelTone tones[]{MorvelTone::accent, MorvelTone::warning, MorvelTone::neutral,
                                  MorvelTone::success, MorvelTone::neutral};
  static const QStringList networks{"Harbor Fibre", "Valemesh", "Northlink", "Cobalt Air"};
  static const QStringList groups{"Field", "Billing", "Core", "Dispatch"};
  std::vector<SampleTicket> out;
  for (int i = 0; i < n; ++i) {
    const int s = i % 5;
    // The ids differ for every i, which the table relies on, since it uses them as row keys. The
    // age wraps after 47 h.
    out.push_back(
        {QStringLiteral("T%1").arg(1000 + i), QStringLiteral("Line %1 drops every evening").arg(i + 1),
         networks[i % 4], states[s], tones[s], groups[i % 4], i % 3 ? QStringLiteral("ana") : QString(),
         i % 2 ? QStringLiteral("Portal") : QStringLiteral("Phone"), QStringLiteral("%1 h").arg(i % 48)});
  }
  return out;
}

QWidget *section(const QString &title, QWidget *content) {
  auto *box = new QWidget();
  auto *column = new QVBoxLayout(box);
  column->setContentsMargins(0, 12, 0, 4);
  column->setSpacing(8);
  // The text style is passed as a function of the widget, not as a fixed value, so it is worked
  // out for the label it is applied to.
  column->addWidget(new MorvelLabel(title, [](const QWidget *w) { return MorvelText::headline(w); }));
  column->addWidget(content);
  return box;
}

// Takes over the widgets it is given, since adding them to the layout makes the new box their
// parent.
QWidget *row(QList<QWidget *> widgets) {
  auto *box = new QWidget();
  auto *r = new QHBoxLayout(box);
  r->setContentsMargins(0, 0, 0, 0);
  r->setSpacing(8);
  for (QWidget *w : widgets)
    r->addWidget(w);
  // Takes up the spare width, so the widgets stay together on the left and are not spread across
  // the page.
  r->addStretch(1);
  return box;
}

// One grid row for each kind and one column for each variant, so a kind can be compared across and
// a variant down.
QWidget *buttons() {
  auto *grid = new QWidget();
  auto *g = new QGridLayout(grid);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(8);
  g->setVerticalSpacing(8);
  const QList<QPair<MorvelButtonKind, QString>> kinds{{MorvelButtonKind::primary, "Primary"},
                                                      {MorvelButtonKind::secondary, "Secondary"},
                                                      {MorvelButtonKind::destructive, "Destructive"},
                                                      {MorvelButtonKind::plain, "Plain"}};
  int r = 0;
  for (const auto &[kind, name] : kinds) {
    // The empty handler does nothing when pressed, but it sets this button apart from the Disabled
    // one, which is built without a handler.
    g->addWidget(new MorvelButton(name, kind, [] {}), r, 0);
    auto *icon = new MorvelButton(name, kind, [] {});
    icon->setIcon(MorvelIcons::route);
    g->addWidget(icon, r, 1);
    auto *compact = new MorvelButton("Compact", kind, [] {});
    compact->setCompact(true);
    g->addWidget(compact, r, 2);
    g->addWidget(new MorvelButton("Disabled", kind), r, 3);
    auto *busy = new MorvelButton("Busy", kind, [] {});
    busy->setBusy(true);
    g->addWidget(busy, r, 4);
    // An empty label with an icon set afterwards gives the button that has only an icon.
    auto *iconOnly = new MorvelButton(QString(), kind, [] {});
    iconOnly->setIcon(MorvelIcons::refresh);
    g->addWidget(iconOnly, r, 5);
    ++r;
  }
  // Columns 0 to 5 hold buttons. The empty column 6 takes the remaining width, so the buttons are
  // not pulled apart.
  g->setColumnStretch(6, 1);
  return grid;
}

// Buttons held in the states a pointer or the keyboard puts them in: hovered, pressed, focused.
QWidget *interactionStates() {
  QList<QWidget *> shown;
  for (MorvelButtonKind kind : {MorvelButtonKind::primary, MorvelButtonKind::secondary}) {
    auto *hovered = new MorvelButton("Hovered", kind, [] {});
    auto *pressed = new MorvelButton("Pressed", kind, [] {});
    shown << hovered << pressed;
    // The events are sent from the event loop, after this function has returned and the buttons
    // have been put in their row. With hovered as the timer's context, the call is dropped if that
    // button is destroyed first.
    QTimer::singleShot(0, hovered, [hovered, pressed] {
      // The pointer seems to come from (-1, -1), outside the button, to (2, 2), just inside it.
      QHoverEvent enter(QEvent::HoverEnter, QPointF(2, 2), QPointF(2, 2), QPointF(-1, -1));
      QApplication::sendEvent(hovered, &enter);
      QApplication::sendEvent(pressed, &enter);
      // No release follows, so the button is left in its pressed state. It got the hover event
      // first, as it would from a real pointer.
      QMouseEvent down(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(pressed, &down);
    });
  }
  auto *focused = new MorvelButton("Keyboard focus", MorvelButtonKind::secondary, [] {});
  // The Tab reason marks the focus as coming from the keyboard, which is the state to be shown.
  // The wait of 100 ms puts it after the hover and press events, which are sent at 0 ms.
  QTimer::singleShot(100, focused, [focused] { focused->setFocus(Qt::TabFocusReason); });
  shown << focused;
  return row(shown);
}

QWidget *fields() {
  auto *box = new QWidget();
  auto *column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *name = new MorvelTextField();
  name->setPlaceholder("User name");
  column->addWidget(new MorvelFormRow("User", name, QString(), 90));
  auto *password = new MorvelTextField();
  password->setObscure(true);
  // Set on purpose together with obscuring: the field is allowed five lines but must stay on one,
  // as the hint in its row says.
  password->setMaxLines(5);
  password->setText("secret");
  column->addWidget(new MorvelFormRow("Password", password, "Obscured fields stay on one line.", 90));
  auto *note = new MorvelTextField();
  // An empty note starts two lines high and may grow to four.
  note->setMaxLines(4);
  note->setMinLines(2);
  note->setPlaceholder("A note for the tenant");
  column->addWidget(new MorvelFormRow("Note", note, QString(), 90));
  auto *disabled = new MorvelTextField();
  disabled->setText("Not editable");
  disabled->setEnabled(false);
  column->addWidget(new MorvelFormRow("Disabled", disabled, QString(), 90));
  // Two search fields side by side, one empty and one with text, show both looks at once.
  auto *search = new MorvelSearchField("Search tickets", 220);
  auto *search2 = new MorvelSearchField("Search tickets", 220);
  search2->setText("fibre");
  column->addWidget(new MorvelFormRow("Search", row({search, search2}), QString(), 90));
  return box;
}

QWidget *choices() {
  using Seg = MorvelSegmented<QString>;
  // Built with an empty handler, because the real one needs a pointer to the widget, which does
  // not exist until this line is done.
  auto *seg = new Seg({{"all", "All"}, {"open", "Open"}, {"mine", "Mine"}}, QString("open"), {});
  QPointer<Seg> segRef(seg);
  // Choosing Mine calls this with "mine", and the handler sets that as the widget's value.
  seg->setOnChanged([segRef](const QString &v) {
    if (segRef)
      segRef->setValue(v);
  });
  // No value is given, so this one shows the control with nothing chosen.
  auto *none = new Seg({{"a", "Day"}, {"b", "Week"}}, std::nullopt, {});
  using Sel = MorvelSelect<int>;
  auto *sel = new Sel({{1, "New"}, {2, "Open"}, {3, "Waiting"}}, 2, {}, "Choose", 170);
  QPointer<Sel> selRef(sel);
  sel->setOnChanged([selRef](const int &v) {
    if (selRef)
      selRef->setValue(v);
  });
  // With no value it shows the "Choose a group" text in place of an option.
  auto *empty = new Sel({{1, "Field"}, {2, "Billing"}}, std::nullopt, {}, "Choose a group", 170);
  return row({seg, none, sel, empty});
}

QWidget *display() {
  auto *box = new QWidget();
  auto *column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  const QList<QPair<MorvelTone, QString>> tones{{MorvelTone::neutral, "Neutral"},
                                                {MorvelTone::accent, "Accent"},
                                                {MorvelTone::success, "Success"},
                                                {MorvelTone::warning, "Warning"},
                                                {MorvelTone::danger, "Danger"}};
  QList<QWidget *> badges;
  for (const auto &[tone, name] : tones)
    badges << new MorvelBadge(name, tone);
  column->addWidget(row(badges));
  column->addWidget(new MorvelBanner("Routed.", MorvelTone::success));
  column->addWidget(new MorvelBanner(
      "Someone changed this ticket meanwhile. The latest version is shown; check it and try again.",
      MorvelTone::warning));
  column->addWidget(new MorvelBanner("Cannot reach the server (connection refused).", MorvelTone::danger));
  QList<QWidget *> icons;
  for (MorvelGlyph g :
       {MorvelIcons::check, MorvelIcons::chevronUp, MorvelIcons::chevronDown, MorvelIcons::search,
        MorvelIcons::clearCircle, MorvelIcons::inbox, MorvelIcons::groups, MorvelIcons::person,
        MorvelIcons::route, MorvelIcons::note, MorvelIcons::update, MorvelIcons::warning})
    icons << new MorvelIcon(g, 18);
  column->addWidget(row(icons));
  auto *empties = new QWidget();
  auto *er = new QHBoxLayout(empties);
  er->setContentsMargins(0, 0, 0, 0);
  auto *e1 = new MorvelEmpty("No tickets here");
  // The second argument turns the empty state into the loading one.
  auto *e2 = new MorvelEmpty("Loading tickets…", true);
  // Both get the same height, so the two states form one even strip and take no more of the page
  // than that.
  e1->setFixedHeight(70);
  e2->setFixedHeight(70);
  er->addWidget(e1);
  er->addWidget(e2);
  column->addWidget(empties);
  column->addWidget(
      new MorvelSelectableText("Selectable text: the tenant reads this resolution when the ticket "
                               "is closed. Select it and copy it."));
  return box;
}

QWidget *table() {
  using Table = MorvelTable<SampleTicket>;
  // Turns a function that reads one text from a ticket into a cell builder for a column. The
  // getter is captured by value because the builder outlives this call.
  auto text = [](auto get) {
    return [get](const SampleTicket &t, QWidget *reuse) -> QWidget * {
      auto *l = morvelReuse<MorvelLabel>(reuse);
      l->setText(get(t));
      return l;
    };
  };
  QList<MorvelColumn<SampleTicket>> cols{
      {"id", "ID", text([](const SampleTicket &t) { return t.id; }), {}, 70},
      {"subject",
       "Subject",
       [](const SampleTicket &t, QWidget *reuse) -> QWidget * {
         // The widget may have served another row before, so a builder has to set everything that
         // differs between tickets, here both lines.
         auto *c = morvelReuse<MorvelTwoLineCell>(reuse);
         c->setLines(t.subject, t.network);
         return c;
       },
       {},
       std::nullopt,
       3},
      {"state",
       "State",
       [](const SampleTicket &t, QWidget *reuse) -> QWidget * {
         // Label and tone are both set each time; without the tone, a reused badge could keep the
         // colour of its former ticket.
         auto *b = morvelReuse<MorvelBadge>(reuse);
         b->setLabel(t.state);
         b->setTone(t.tone);
         return b;
       },
       {},
       90},
      {"group", "Group", text([](const SampleTicket &t) { return t.group; }), {}, std::nullopt, 1},
      {"age", "Age", text([](const SampleTicket &t) { return t.age; }), {}, 60},
  };
  // The second argument gives each row its key. Selections are sets of these keys, not row
  // numbers.
  auto *tbl = new Table(cols, [](const SampleTicket &t) { return t.id; });
  tbl->setEmptyText("No tickets here");
  // Far more rows than the pane's height of 260 can show, so scrolling and the reuse of cells can
  // be seen.
  tbl->setRows(sampleTickets(200));
  QPointer<Table> ref(tbl);
  // The table reports the keys that were picked, and the handler hands them back as the new
  // selection.
  tbl->setOnSelect([ref](const QSet<QString> &keys) {
    if (ref)
      ref->setSelected(keys);
  });
  // This is the row with i = 2, so the table opens with a selection already visible.
  tbl->setSelected({"T1002"});
  auto *detail = new MorvelEmpty("Select a ticket");
  auto *pane = new MorvelSplitPane(tbl, detail, 300, 200);
  // The height is fixed because the pane sits in a page that scrolls itself; the rows scroll
  // within these 260 pixels.
  pane->setFixedHeight(260);
  return pane;
}

} // namespace

// Returns an app widget without a parent, so the caller has to look after it. The page, the
// sidebar and the rest become part of it only through setHome at the end.
MorvelApp *buildKitGallery() {
  auto *sidebar = new MorvelSidebar();
  // The items cover a count, no count, and a label too long for the sidebar beside a count.
  sidebar->setItems(
      {{"inbox", "Inbox", MorvelIcons::inbox, QStringLiteral("24")},
       {"groups", "Groups", MorvelIcons::groups, std::nullopt},
       {"mine", "Assigned to me with a very long label", MorvelIcons::person, QStringLiteral("3")}});
  sidebar->setSelected("inbox");
  QPointer<MorvelSidebar> sideRef(sidebar);
  sidebar->setOnSelect([sideRef](const QString &id) {
    if (sideRef)
      sideRef->setSelected(id);
  });
  auto *header = new MorvelLabel("  Norvale", [](const QWidget *w) { return MorvelText::title(w); });
  header->setFixedHeight(48);
  sidebar->setHeader(header);
  sidebar->setFooter(new MorvelLabel("  Connected", [](const QWidget *w) { return MorvelText::caption(w); }));

  auto *page = new QWidget();
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(20, 16, 20, 20);
  column->setSpacing(4);
  auto *top = new QHBoxLayout();
  top->addWidget(new MorvelLabel("Kit gallery", [](const QWidget *w) { return MorvelText::title(w); }));
  top->addStretch(1);
  using Seg = MorvelSegmented<int>;
  // Starts on the brightness the theme has now, so the switch agrees with what is on screen: dark
  // gives 1, anything else 0.
  auto *appearance = new Seg({{0, "Light"}, {1, "Dark"}},
                             MorvelTheme::instance().brightness() == MorvelBrightness::dark ? 1 : 0, {});
  // A name by which other code can find the switch among the app's children.
  appearance->setObjectName("gallery-appearance");
  QPointer<Seg> appRef(appearance);
  appearance->setOnChanged([appRef](const int &v) {
    // The theme is one shared object, so this changes the brightness for everything that uses it,
    // not only for this page.
    MorvelTheme::instance().setBrightnessOverride(v ? MorvelBrightness::dark : MorvelBrightness::light);
    if (appRef)
      appRef->setValue(v);
  });
  top->addWidget(appearance);
  column->addLayout(top);

  // Made before the page is finished, because the handler of the sheet button below needs a
  // pointer to it.
  auto *app = new MorvelApp(nullptr, "Norvale kit gallery");
  QPointer<MorvelApp> appPtr(app);
  auto *sheetButton = new MorvelButton("Open sheet…", MorvelButtonKind::secondary, [appPtr] {
    if (appPtr)
      openGallerySheet(appPtr);
  });
  auto *menuButton = new MorvelButton("Open menu", MorvelButtonKind::secondary);
  QPointer<MorvelButton> menuRef(menuButton);
  // Set after construction, because the handler needs the button itself to place the menu.
  menuButton->setOnPressed([menuRef] {
    if (!menuRef)
      return;
    QWidget *host = morvelLayerHost(menuRef);
    // A point two pixels below the button's lower left corner, in the host's coordinates: a button
    // 28 high gives y = 30 from its top. The mapping needs the host to be a parent of the button
    // at some level, so it is done at the press, when the button is in its window.
    const QPointF at = menuRef->mapTo(host, QPoint(0, menuRef->height() + 2));
    (void)showMorvelMenu(menuRef,
                         {{"Route…", [] {}, MorvelIcons::route},
                          {"Add note…", [] {}, MorvelIcons::note},
                          {"Close ticket", [] {}, std::nullopt}},
                         at, 180);
  });
  column->addWidget(section("Buttons", buttons()));
  column->addWidget(section("Interaction states", interactionStates()));
  column->addWidget(section("Fields", fields()));
  column->addWidget(section("Choices", choices()));
  column->addWidget(section("Sheets and menus", row({sheetButton, menuButton})));
  column->addWidget(section("Badges, banners, icons, empty states", display()));
  column->addWidget(section("Table in a split pane", table()));
  // Keeps the sections at the top when the window is taller than the page.
  column->addStretch(1);

  auto *scroll = new QScrollArea();
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the page follow the width of the visible area; without it, the page would keep its own
  // size and the stretches in it would have nothing to fill.
  scroll->setWidgetResizable(true);
  scroll->setWidget(page);
  morvelPrepareScrollArea(scroll);
  auto *content = new MorvelScaffold(scroll);
  auto *split = new MorvelSplitView(sidebar, content, true, 200);
  app->setHome(split);
  return app;
}

// The sheet is built inside the function passed on, which captures nothing, so it holds only what
// it creates itself. The result type is QString.
void openGallerySheet(MorvelApp *app) {
  QPointer<MorvelApp> ref(app);
  (void)showMorvelSheet<QString>(app, [] {
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    using Sel = MorvelSelect<int>;
    column->addWidget(new MorvelFormRow(
        "Group", new Sel({{1, "Field"}, {2, "Billing"}}, std::nullopt, {}, "Choose a group", 260)));
    auto *note = new MorvelTextField();
    note->setMaxLines(4);
    note->setMinLines(3);
    column->addWidget(new MorvelFormRow("Note", note, "Only staff see this note."));
    // The buttons are made before the sheet, which takes them in its constructor. Their handlers
    // need the sheet, so they are set only afterwards.
    auto *cancel = new MorvelButton("Cancel", MorvelButtonKind::secondary);
    auto *route = new MorvelButton("Route", MorvelButtonKind::primary);
    auto *sheet = new MorvelSheet("Route T1002", "Line 3 drops every evening", body, {cancel, route});
    QPointer<MorvelSheet> s(sheet);
    // Closes the sheet without a result, which tells a cancel apart from the "routed" of the other
    // button.
    cancel->setOnPressed([s] {
      if (s)
        morvelPop(s);
    });
    // The value is wrapped in a QString to match the result type the sheet was opened with; a bare
    // literal would have another type.
    route->setOnPressed([s] {
      if (s)
        morvelPop(s, QString("routed"));
    });
    return sheet;
  });
}

// Opens the same three entries as the page's menu button, but ten pixels short of the app's right
// edge: x is 790 in an app 800 wide. That shows how a menu is placed when there is hardly any room
// to its right.
void openGalleryMenu(MorvelApp *app) {
  (void)showMorvelMenu(app,
                       {{"Route…", [] {}, MorvelIcons::route},
                        {"Add note…", [] {}, MorvelIcons::note},
                        {"Close ticket", [] {}, std::nullopt}},
                       QPointF(app->width() - 10, 120), 200);
}

} // namespace norvale
