#pragma once

#include "desk/ui/ticket/ticket_sheet.h"
#include "morvel/care/v1/desk.pb.h"

#include <array>

namespace norvale {

class MorvelFormRow;
class MorvelLabel;
class MorvelTextField;
template <typename V> class MorvelSelect;

// The sheet that sets the selected ticket's state, with the resolution the tenant reads when the
// ticket is closed and an optional internal note. A closing state without a resolution is caught
// here, before anything is sent.
class StateSheet : public TicketSheet {
  Q_OBJECT

public:
  using TicketState = morvel::care::v1::TicketState;

  // The states offered, in their order; "New" and "Unspecified" never are. Whether a change is
  // allowed from the ticket's state is for the desk service to decide.
  static constexpr std::array<TicketState, 5> kOffered{
      morvel::care::v1::TICKET_STATE_ACKNOWLEDGED, morvel::care::v1::TICKET_STATE_IN_PROGRESS,
      morvel::care::v1::TICKET_STATE_WAITING_FOR_TENANT, morvel::care::v1::TICKET_STATE_RESOLVED,
      morvel::care::v1::TICKET_STATE_NOT_RESOLVED};

  explicit StateSheet(DeskStore *store, QWidget *parent = nullptr);

  TicketState chosen() const { return state_; }

protected:
  void submit() override;

private:
  void choose(TicketState state);
  void showResolution();

  TicketState state_;
  MorvelSelect<TicketState> *stateSelect_;
  MorvelFormRow *resolutionRow_;
  MorvelTextField *resolution_;
  MorvelLabel *preview_;
  MorvelTextField *note_;
};

} // namespace norvale
