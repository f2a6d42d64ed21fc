#pragma once

#include "desk/state/navigation.h"
#include "desk/ui/desk_context.h"
#include "kit/morvel_frame_pacer.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace norvale {

class DeskStore;
class MorvelBanner;
class MorvelSidebar;
class MorvelSplitView;
class NoRoleScreen;
class ShellFooter;
class ViewsSection;
class WatchController;
class Workspace;

// The desk of one workspace: the sidebar (sections with the new-ticket count, title, footer) beside
// the content (the paused and load-error notices above the section's screen), or the no-role
// screen instead of all of it while the store reports no desk role. Rebuilt when the store or the
// navigation notifies.
class WorkspaceDesk : public QWidget {
  Q_OBJECT

public:
  WorkspaceDesk(Workspace *workspace, DeskContext context, QWidget *parent = nullptr);

  MorvelSplitView *splitView() const { return split_; }
  MorvelSidebar *sidebar() const { return sidebar_; }
  ShellFooter *footer() const { return footer_; }
  // The screen of the shown section.
  QWidget *sectionScreen() const { return sectionScreen_; }
  // Null until the store first reports no desk role.
  NoRoleScreen *noRoleScreen() const { return noRole_; }
  // The saved views in the sidebar.
  ViewsSection *viewsSection() const { return views_; }

private:
  void refresh();
  void refreshPaused();
  void showSection(Section section);
  QWidget *makeSectionScreen(Section section);
  // Lets the saved views read and restore the inbox table's sort.
  void giveViewsTheSort();

  DeskContext context_;
  QPointer<Workspace> workspace_;
  QPointer<DeskStore> store_;
  QPointer<WatchController> watcher_;

  QStackedLayout *pages_;
  MorvelSplitView *split_;
  MorvelSidebar *sidebar_;
  ShellFooter *footer_;
  MorvelBanner *paused_;
  MorvelBanner *loadError_;
  QVBoxLayout *content_;
  Section shownSection_ = Section::inbox;
  QPointer<QWidget> sectionScreen_;
  NoRoleScreen *noRole_ = nullptr;
  ViewsSection *views_;
  bool loadedReported_ = false;
  // The store's changes reach the desk at most once a frame; a change of section at once.
  MorvelFramePacer pacer_;
};

} // namespace norvale
