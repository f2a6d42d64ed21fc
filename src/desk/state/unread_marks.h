#pragma once

#include "desk/state/coalesced_call.h"
#include "desk/state/seen_versions.h"
#include "desk/state/ticket_map.h"
#include "platform/clock.h"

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
// mark. What was seen is kept per user and desk (SeenVersions): written kSaveDelay after a change,
// once for all the changes of that time, since a storm of pushes could otherwise rewrite the whole
// file many times a second; and whatever is still to write is written when the marks end (sign-out,
// quit). Observable: changed() follows every change of a mark at once.
class UnreadMarks : public QObject {
  Q_OBJECT

public:
  static constexpr Clock::Duration kSaveDelay = std::chrono::milliseconds(500);

  // Reads what was seen from `file` (see SeenVersions::fileFor).
  UnreadMarks(Workspace *workspace, QString file, std::shared_ptr<Clock> clock = Clock::system(),
              QObject *parent = nullptr);
  // Writes what is still to write.
  ~UnreadMarks() override;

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
  CoalescedCall save_;
};

} // namespace norvale
