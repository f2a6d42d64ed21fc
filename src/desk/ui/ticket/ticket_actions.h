#pragma once

#include "desk/state/action_outcome.h"
#include "desk/state/desk_store.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace norvale {

class MorvelBanner;
class MorvelButton;
class MorvelLabel;
class MorvelTextField;
template <typename V> class MorvelSegmented;

// The action bar of the selected ticket: "Route…" and "Set state…" open their sheets, the note
// editor adds an internal note or one to the tenant, and a banner confirms or refuses the last
// action until the next one. While the store has a change in flight the three buttons are disabled;
// the note field and its kind stay usable.
//
// The note, its kind and the message live as long as the bar. An outcome that arrives after the bar
// has gone (the detail closed, another ticket selected) is dropped: every wait is guarded.
class TicketActions : public QWidget {
  Q_OBJECT

public:
  explicit TicketActions(DeskStore *store, QWidget *parent = nullptr);

  bool internal() const { return internal_; }
  const std::optional<QString> &message() const { return message_; }
  bool messageIsWarning() const { return messageIsWarning_; }

private:
  // Reads the store again.
  void refresh();
  void setInternal(bool internal);
  QCoro::Task<> route();
  QCoro::Task<> state();
  QCoro::Task<> addNote();
  // Opens the sheet that `build` makes and shows the outcome it closes with, if any.
  QCoro::Task<> openSheet(std::function<QWidget *(DeskStore *store)> build, QString confirmation);
  // Shows how the last action went: the confirmation on success, the store's words otherwise.
  void showOutcome(const ActionOutcome &outcome, const QString &confirmation);

  QPointer<DeskStore> store_;
  bool internal_ = true;
  std::optional<QString> message_;
  bool messageIsWarning_ = false;
  // The busy state the buttons show; none before the first refresh.
  std::optional<bool> shownBusy_;

  MorvelButton *route_;
  MorvelButton *state_;
  MorvelTextField *note_;
  MorvelSegmented<bool> *kind_;
  MorvelButton *addNote_;
  MorvelLabel *tenantCaption_;
  MorvelBanner *banner_;
};

} // namespace norvale
