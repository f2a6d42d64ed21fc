#pragma once

#include "morvel/care/v1/desk.pb.h"

#include <QList>
#include <QString>

#include <vector>

namespace norvale {

// The inbox state filter: each value stands for a set of ticket states.
class StateFilter {
public:
  enum Value { open, waiting, resolved, notResolved, all };

  constexpr StateFilter(Value value = open) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // Every value, in the order the inbox offers them.
  static QList<StateFilter> values();

  QString label() const;
  // The states this filter stands for; empty for `all`, which is also what the service is sent when
  // no state restriction applies.
  std::vector<morvel::care::v1::TicketState> states() const;
  // `all` matches every state, including ones this build does not know.
  bool matches(morvel::care::v1::TicketState state) const;

private:
  Value value_;
};

} // namespace norvale
