/*
 * Assembles the signed-in desk and keeps it in step with the store, the navigation and the
 * watcher. Two pages share one stacked layout: the split view with sidebar and content, and a
 * no-role screen made on demand. refresh picks the page, rebuilds the sidebar's items and ends in
 * showSection, which swaps the section's screen only when the section differs. Store changes pass
 * through the frame pacer, while navigation and saved-view changes call refresh directly. The
 * saved views reach the inbox table through callbacks that look up the current screen each time.
 */
#include "desk/ui/shell/workspace_desk.h"
#include "desk/ui/shared_texts.h"

#include "desk/state/desk_store.h"
#include "desk/state/desk_views.h"
#include "desk/state/session_views.h"
#include "desk/state/watch_controller.h"
#include "desk/state/workspace.h"
#include "desk/ui/first_paint_probe.h"
#include "desk/ui/groups/groups_screen.h"
#include "desk/ui/inbox/inbox_screen.h"
#include "desk/ui/palette/views_section.h"
#include "desk/ui/shell/no_role_screen.h"
#include "desk/ui/shell/shell_footer.h"
#include "desk/ui/shell/shell_texts.h"
#include "kit/morvel_banner.h"
#include "kit/morvel_empty.h"
#include "kit/morvel_label.h"
#include "kit/morvel_sidebar.h"
#include "kit/morvel_split_view.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace norvale {

namespace {

// Material Icons "find_in_page" and "people".
constexpr MorvelGlyph kInboxIcon{0xe880};
constexpr MorvelGlyph kGroupsIcon{0xe7fb};

// The sidebar's header: the app's name.
QWidget *makeTitle(QWidget *parent) {
  auto *box = new QWidget(parent);
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(16, 16, 16, 8);
  auto *title = new MorvelLabel(
      shared_texts::appName(), [](const QWidget *w) { return MorvelText::headline(w); }, box);
  title->setObjectName(QStringLiteral("header-title"));
  layout->addWidget(title);
  return box;
}

} // namespace

WorkspaceDesk::WorkspaceDesk(Workspace *workspace, DeskContext context, QWidget *parent)
    : QWidget(parent), context_(context), workspace_(workspace), store_(workspace->store()),
      watcher_(workspace->watcher()), pacer_(Clock::system(), [this] { refresh(); }) {
  setObjectName(QStringLiteral("shell-body"));
  pages_ = new QStackedLayout(this);

  sidebar_ = new MorvelSidebar();
  sidebar_->setHeader(makeTitle(sidebar_));
  footer_ = new ShellFooter(workspace, context_, sidebar_);
  sidebar_->setFooter(footer_);
  views_ = new ViewsSection(sidebar_, context_, this);
  sidebar_->setOnSelect([this, navigation = context_.navigation](const QString &id) {
    // The saved views get the id first. An id they do not take is a section's, and anything other
    // than the groups id leads to the inbox.
    if (views_->choose(id)) {
      return;
    }
    navigation->go(id == sectionId(Section::groups) ? Section::groups : Section::inbox);
  });

  auto *content = new QWidget();
  content_ = new QVBoxLayout(content);
  content_->setContentsMargins(0, 0, 0, 0);
  content_->setSpacing(0);
  // Both banners come before the section's screen in the column, and showSection adds each new
  // screen at the end, so the notices stay above it.
  paused_ = new MorvelBanner(shell_texts::livePaused(), MorvelTone::warning, content);
  paused_->setObjectName(QStringLiteral("live-paused"));
  content_->addWidget(paused_);
  loadError_ = new MorvelBanner(QString(), MorvelTone::danger, content);
  loadError_->setObjectName(QStringLiteral("load-error"));
  content_->addWidget(loadError_);
  content_->addWidget(views_->undoStrip());

  split_ = new MorvelSplitView(sidebar_, content, context_.navigation->sidebarVisible(), 200);
  pages_->addWidget(split_);

  // The first screen is made before refresh runs, so the showSection call inside it finds the
  // right section already in place and does not build a second screen.
  shownSection_ = context_.navigation->section();
  sectionScreen_ = makeSectionScreen(shownSection_);
  content_->addWidget(sectionScreen_, 1);

  connect(store_, &DeskStore::changed, this, [this] { pacer_.request(); });
  connect(context_.navigation, &Navigation::changed, this, &WorkspaceDesk::refresh);
  connect(watcher_, &WatchController::pausedChanged, this, &WorkspaceDesk::refreshPaused);
  connect(views_, &ViewsSection::changed, this, &WorkspaceDesk::refresh);
  // The context may come without session views; the sort is then never handed over.
  if (context_.views) {
    connect(context_.views, &SessionViews::replaced, this, &WorkspaceDesk::giveViewsTheSort);
  }
  // The replaced signal covers only later sets of views, so the current one is served here.
  giveViewsTheSort();
  refresh();
  refreshPaused();
}

void WorkspaceDesk::refresh() {
  if (!store_) {
    return;
  }
  // Returning early leaves the split view as it was, out of sight. The no-role screen is built
  // once and kept, so if the store later reports a role, and then none again, only the current
  // page changes.
  if (store_->noRole()) {
    if (!noRole_) {
      noRole_ = new NoRoleScreen(context_.session, this);
      pages_->addWidget(noRole_);
    }
    pages_->setCurrentWidget(noRole_);
    return;
  }
  pages_->setCurrentWidget(split_);

  // Reported once per desk, at the first refresh that finds the store loaded. The update asks for
  // a paint even if nothing else in the sidebar changes.
  if (!loadedReported_ && store_->loaded()) {
    loadedReported_ = true;
    reportFirstPaint(sidebar_, "desk-loaded-drawn");
    sidebar_->update();
  }
  const int fresh = store_->newCount();
  // The whole list is replaced each time: the two sections, then the saved views. The inbox
  // carries a badge only from one new ticket up, so a count of 3 shows "3" and 0 shows none.
  sidebar_->setItems(QList<MorvelSidebarItem>{
                         {sectionId(Section::inbox), shared_texts::inbox(), kInboxIcon,
                          fresh >= 1 ? std::optional<QString>(QString::number(fresh)) : std::nullopt},
                         {sectionId(Section::groups), shared_texts::byGroup(), kGroupsIcon, std::nullopt},
                     } +
                     views_->items());
  // Selection is set after the items, since it refers to an id in the list just given.
  sidebar_->setSelected(sectionId(context_.navigation->section()));
  split_->setShowSidebar(context_.navigation->sidebarVisible());

  // Only a load that fails before any has succeeded is shown here. Once the store has loaded, a
  // later error leaves this banner hidden. The test also guards the dereference of the error
  // below.
  const bool failedFirstLoad = store_->loadError() && !store_->loaded();
  const QString loadError =
      failedFirstLoad ? shell_texts::cannotLoadTickets(*store_->loadError()) : QString();
  loadError_->setMessage(loadError);
  loadError_->setVisible(failedFirstLoad);

  showSection(context_.navigation->section());
}

void WorkspaceDesk::refreshPaused() {
  paused_->setVisible(watcher_ && watcher_->paused());
}

// Does nothing when the section is already shown, so the frequent refreshes keep the screen and
// its state, such as the table's sort. A real change builds a new screen and drops the old one.
void WorkspaceDesk::showSection(Section section) {
  if (section == shownSection_ && sectionScreen_) {
    return;
  }
  shownSection_ = section;
  if (sectionScreen_) {
    sectionScreen_->hide();
    content_->removeWidget(sectionScreen_);
    // Deletion waits for the event loop, because the groups screen's own callback asks for another
    // section and its code may still be running at this point.
    sectionScreen_->deleteLater();
  }
  sectionScreen_ = makeSectionScreen(section);
  content_->addWidget(sectionScreen_, 1);
  sectionScreen_->show();
}

// Gives the current set of saved views one function to read the inbox's sort and one to restore
// it. It has to run again for each replaced set, as the functions are stored in the views object.
void WorkspaceDesk::giveViewsTheSort() {
  DeskViews *views = context_.views ? context_.views->current() : nullptr;
  if (!views) {
    return;
  }
  const QPointer<WorkspaceDesk> self(this);
  // Looks the table up at every call instead of keeping a pointer, because showSection replaces
  // the screen. The result is null when the desk is gone or the groups are shown; reading then
  // yields a default sort and restoring does nothing.
  const auto table = [self]() -> InboxScreen::TicketTable * {
    auto *inbox = self ? qobject_cast<InboxScreen *>(self->sectionScreen_.data()) : nullptr;
    return inbox ? inbox->table() : nullptr;
  };
  views->setSortAccess(
      [table] {
        InboxScreen::TicketTable *shown = table();
        return shown ? InboxSort{shown->sortColumn(), shown->ascending()} : InboxSort{};
      },
      [table](const InboxSort &sort) {
        InboxScreen::TicketTable *shown = table();
        if (!shown || !sort.column) {
          return;
        }
        const QList<MorvelTableBase::ColumnSpec> columns = shown->columnSpecs();
        for (int column = 0; column < columns.size(); ++column) {
          // Columns are matched by key, not position. A saved key that no column has leaves the
          // sort untouched.
          if (columns[column].key != *sort.column) {
            continue;
          }
          // sortBy turns a new column ascending and flips the one sorted by.
          if (shown->sortColumn() != sort.column) {
            shown->sortBy(column);
          }
          // Checked after the column, because the step above leaves it ascending. From "a"
          // ascending to "b" descending takes two calls, the first choosing "b" and the second
          // flipping it; from "a" ascending to "a" descending takes only this one.
          if (shown->ascending() != sort.ascending) {
            shown->sortBy(column);
          }
        }
      });
}

QWidget *WorkspaceDesk::makeSectionScreen(Section section) {
  if (section == Section::groups) {
    // The callback captures the navigation rather than the desk; the change of section then comes
    // back through the navigation's signal.
    return new GroupsScreen(store_, [navigation = context_.navigation] { navigation->go(Section::inbox); });
  }
  // The right to change is read when the screen is made; a screen already shown is not told of a
  // later change.
  auto *inbox = new InboxScreen(store_, workspace_->user().canChange, context_.commands);
  inbox->setDesktop(context_.desktop);
  return inbox;
}

} // namespace norvale
