#pragma once

#include "desk/api/desk_api.h"
#include "desk/state/ticket_map.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace norvale {

// The palette's search for tickets on the desk service, as the user types: each new text gives up
// the search still on its way (its call is cancelled) and only the answer to the newest text is
// kept, so an answer that arrives late never replaces a newer one. Only a text that holds a digit
// is searched, as ticket ids do; anything else clears the results without a call.
class PaletteTicketSearch : public QObject {
  Q_OBJECT

public:
  // At most this many tickets are asked for and shown.
  static constexpr int kLimit = 8;

  explicit PaletteTicketSearch(std::shared_ptr<DeskApi> api, QObject *parent = nullptr);
  ~PaletteTicketSearch() override;

  static bool isSearched(const QString &text);

  // Starts the search for `text`, replacing the one on its way.
  void search(const QString &text);
  const QString &text() const { return text_; }
  // The answer to text(), in the service's order; empty until it came.
  const std::vector<TicketPtr> &results() const { return results_; }
  bool searching() const { return searching_; }

Q_SIGNALS:
  void changed();

private:
  QCoro::Task<> run(QString text, int generation, std::shared_ptr<CallCancel> cancel);
  void giveUp();

  std::shared_ptr<DeskApi> api_;
  QString text_;
  std::vector<TicketPtr> results_;
  bool searching_ = false;
  int generation_ = 0;
  std::shared_ptr<CallCancel> cancel_;
};

} // namespace norvale
