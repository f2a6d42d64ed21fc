#pragma once

#include "desk/state/action_outcome.h"
#include "desk/state/desk_store.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace norvale {

class MorvelBanner;
class MorvelButton;
class MorvelLabel;

// What the route and state sheets share: a kit sheet about the store's selected ticket, with a form
// of rows, a danger banner for the last refusal, and "Cancel" beside the primary button that sends
// the change.
//
// A change that the service applied, or that someone else overtook (the store then fetches the
// ticket again), closes the sheet with its ActionOutcome; any other refusal keeps the sheet open with
// everything typed and shows the store's words. While a change is in flight neither button reacts.
// The sheet can be closed or deleted while its change is in flight (Escape, the backdrop, the window
// going away): the late outcome is then dropped without touching the sheet.
class TicketSheet : public QWidget {
  Q_OBJECT

public:
  // Null once the store is gone (the session ended while the sheet was open).
  DeskStore *store() const { return store_; }
  bool isSending() const { return sending_; }
  const std::optional<QString> &error() const { return error_; }

protected:
  // The sheet's title for the selected ticket's id ("Route ticket T1"), one sentence to translate.
  using TitleText = QString (*)(const QString &id);

  // `key` names the frame's controls: KEY-cancel, KEY-submit and KEY-error.
  TicketSheet(DeskStore *store, const QString &key, TitleText title, const QString &submitLabel,
              QWidget *parent);

  // The rows of the form, top to bottom; the error banner comes after them.
  QVBoxLayout *form() const { return form_; }
  // Puts the form into the kit's sheet; the subclass calls it once its rows are in form().
  void finish(const QString &subtitle);

  // The store's selected ticket with its details, or null.
  const morvel::care::v1::Ticket *ticket() const;
  void showError(std::optional<QString> error);
  // Sends one change through the store and closes the sheet or shows the refusal.
  QCoro::Task<> send(std::function<QCoro::Task<ActionOutcome>(DeskStore &store)> change);

  // Validates and sends; run by the primary button.
  virtual void submit() = 0;
  // Reads the store again; the base refreshes the title.
  virtual void refresh();

private:
  void setSending(bool sending);
  void cancel();

  QPointer<DeskStore> store_;
  TitleText titleText_;
  QVBoxLayout *form_;
  MorvelBanner *errorBanner_;
  MorvelButton *cancel_;
  MorvelButton *submit_;
  MorvelLabel *title_ = nullptr;
  bool sending_ = false;
  std::optional<QString> error_;
};

} // namespace norvale
