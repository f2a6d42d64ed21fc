#pragma once

#include "desk/ui/ticket/bounded_text.h"
#include "morvel/care/v1/desk.pb.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace norvale {

class DeskStore;
class LongTextView;
class MorvelFramedBox;
class MorvelBadge;
class MorvelBanner;
class MorvelButton;
class MorvelEmpty;
class MorvelLabel;
class MorvelVirtualColumn;
class SourceBadge;
class StateBadge;
class TicketActions;

// The pane of the selected ticket beside the inbox list: its id and a close button, then "Loading…",
// the fetch error, or the ticket's facts, description, resolution, the action bar (for a user who
// may change tickets) and its timeline. It reads the store's detail on every change of the store
// and keeps nothing of it; a push or a change result that replaces the detail redraws it in place.
// The timeline has widgets only for the events in view (MorvelVirtualColumn), so a ticket with
// 50 000 events opens as fast as one with 50, and every text of the service is cut to what its place
// can show before it is laid out (bounded_text.h).
class TicketDetail : public QWidget {
  Q_OBJECT

public:
  // `userCanChange`: the signed-in user's desk roles allow changes. The store can still turn the
  // pane read-only for the rest of the session when the service refuses a change.
  TicketDetail(DeskStore *store, bool userCanChange, QWidget *parent = nullptr);

  // Reads the store again; runs on every change of the store.
  void refresh();

  // The place of the action bar: shown while the user may change tickets, in place of the
  // read-only line. It lives as long as the pane, so the bar keeps what it shows across refreshes.
  QWidget *actionBarPlace() const { return actions_; }
  // The action bar of the shown ticket; null while no ticket is shown or the user may not change it.
  TicketActions *actionBar() const;

  // The timeline: the events oldest first, one widget (EventTile) for each event in view.
  MorvelVirtualColumn *timeline() const { return timeline_; }

  // The text that follows "Opened": the date and time, then who opened the ticket (a name cut to
  // what a one-line place shows).
  static QString openedText(const morvel::care::v1::Ticket &ticket);

private:
  struct Fact {
    QWidget *row;
    MorvelLabel *value;
  };
  // The whole texts of the one-line places, for their tips and screen readers.
  struct WholeTexts {
    WholeText subject;
    WholeText network;
    WholeText assignee;
    WholeText incident;
  };

  void buildContent(QWidget *content, QVBoxLayout *column);
  Fact addFact(QVBoxLayout *facts, const QString &key, const QString &label);
  void showTicket(const morvel::care::v1::Ticket &ticket);
  void showEvents(const morvel::care::v1::Ticket &ticket);
  // Shows `bounded` in a place of one line, the whole text in its tip and for screen readers.
  static void showCut(MorvelLabel *place, const BoundedText &bounded, const std::function<QString()> &whole);
  // The event shown at `index` of the timeline, or null.
  const morvel::care::v1::TicketEvent *eventAt(int index) const;
  // Puts the action bar back in the focus chain where it stands in the layout.
  void keepFocusOrderOfTheLayout();

  // What the detail shows depends on; the detail is shown again only when it changed.
  struct Shown {
    std::optional<QString> selected;
    std::optional<std::string> detailId;
    std::int64_t detailVersion;
    int events;
    std::optional<QString> error;
    bool readOnly;
    int sameFault;
    // grows with every reload (new group names) and change of filters
    quint64 listRevision;

    bool operator==(const Shown &) const = default;
  };
  Shown shownNow() const;

  QPointer<DeskStore> store_;
  bool userCanChange_;
  std::optional<Shown> shown_;

  MorvelLabel *id_;
  MorvelButton *close_;
  QStackedWidget *body_;
  MorvelEmpty *loading_;
  QWidget *errorPage_;
  MorvelBanner *error_;
  QScrollArea *scroll_;

  MorvelLabel *subject_;
  StateBadge *state_;
  SourceBadge *source_;
  MorvelBadge *sameFault_;
  Fact network_;
  Fact topic_;
  Fact group_;
  Fact assignee_;
  Fact opened_;
  Fact updated_;
  Fact closed_;
  Fact incident_;
  LongTextView *description_;
  MorvelFramedBox *resolutionBox_;
  LongTextView *resolution_;
  QWidget *actions_;
  QPointer<TicketActions> actionBar_;
  MorvelLabel *readOnly_;
  MorvelLabel *noEvents_;
  MorvelVirtualColumn *timeline_;
  WholeTexts whole_;
  // The events of the shown ticket by their place in the timeline (indexes into its `events`).
  std::vector<int> order_;
  // What the timeline was built from: the same ticket, version and number of events keep it.
  std::string shownId_;
  long long shownVersion_ = -1;
  int shownEvents_ = -1;
  // Events of the shown ticket whose whole text the user asked for, by place in the timeline.
  QSet<int> expanded_;
};

} // namespace norvale
