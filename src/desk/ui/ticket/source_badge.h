#pragma once

#include "kit/morvel_badge.h"
#include "morvel/care/v1/desk.pb.h"

namespace norvale {

// Where a ticket came from: a tenant, or the automatic fault detection.
class SourceBadge : public MorvelBadge {
  Q_OBJECT

public:
  explicit SourceBadge(morvel::care::v1::TicketSource source = morvel::care::v1::TICKET_SOURCE_UNSPECIFIED,
                       QWidget *parent = nullptr);

  static QString labelOf(morvel::care::v1::TicketSource source);
  static MorvelTone toneOf(morvel::care::v1::TicketSource source);

  morvel::care::v1::TicketSource source() const { return source_; }
  void setSource(morvel::care::v1::TicketSource source);

private:
  morvel::care::v1::TicketSource source_;
};

} // namespace norvale
