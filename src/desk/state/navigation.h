#pragma once

#include <QObject>
#include <QString>

namespace norvale {

enum class Section { inbox, groups };

// "inbox" or "groups": the sidebar item id of a section.
QString sectionId(Section section);

// Which section of the desk is shown and whether the sidebar is visible. One per process, kept
// across sign-ins; the app root resets it when a signed-in workspace ends. Observable: changed()
// follows every change (and every reset).
class Navigation : public QObject {
  Q_OBJECT

public:
  explicit Navigation(QObject *parent = nullptr);

  Section section() const { return section_; }
  bool sidebarVisible() const { return sidebarVisible_; }

  // Shows `section`; nothing happens when it is shown already.
  void go(Section section);
  void toggleSidebar();
  // Back to the inbox with the sidebar shown; notifies even when nothing changed.
  void reset();
  // Drops every listener; nothing is notified afterwards.
  void dispose();

Q_SIGNALS:
  void changed();

private:
  void notify();

  Section section_ = Section::inbox;
  bool sidebarVisible_ = true;
  bool disposed_ = false;
};

} // namespace norvale
