#pragma once

#include "desk/state/seen_versions.h"
#include "desk/state/ticket_map.h"

#include <QObject>
#include <QPointer>

namespace norvale {

class Workspace;

// Who made the ticket's newest version, as far as the ticket tells (empty when it does not).
QString lastChangedBy(const morvel::care::v1::Ticket &ticket);

// Which tickets changed since this user last opened them, for one signed-in session. A ticket is
// marked while the version the desk holds is newer than the version the user last saw, and also
// when the user never saw it. Opening a ticket sees it (and so do later versions while it stays
// open); the user's own changes are seen as they land, from this app or any other, so they never
// mark. What was seen is kept per user and desk (SeenVersions), written as it changes.
// Observable: changed() follows every change of a mark.
class UnreadMarks : public QObject {
  Q_OBJECT

public:
  // Reads what was seen from `file` (see SeenVersions::fileFor).
  UnreadMarks(Workspace *workspace, QString file, QObject *parent = nullptr);

  bool isMarked(const morvel::care::v1::Ticket &ticket) const;
  // Sees every ticket the desk holds, in the version it holds.
  void markAllRead();

  const SeenVersions &seen() const { return seen_; }

Q_SIGNALS:
  void changed();

private:
  void seeSelected();
  void onPushed(const morvel::care::v1::Ticket &ticket);
  bool isOwnChange(const morvel::care::v1::Ticket &ticket) const;
  void keep();

  QPointer<Workspace> workspace_;
  QString username_;
  SeenVersions seen_;
};

} // namespace norvale
