#pragma once

#include "kit/morvel_scaffold.h"

namespace norvale {

// What the window shows when start-up cannot load the certificate authority that the services are
// checked against: the app cannot talk to anyone safely, so it says so and does nothing else.
class DamagedCopyScreen : public MorvelScaffold {
  Q_OBJECT

public:
  explicit DamagedCopyScreen(QWidget *parent = nullptr);
};

} // namespace norvale
