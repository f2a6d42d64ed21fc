#pragma once

#include <QCoro/QCoroTask>

namespace norvale {

// Lets an updater task run on without anyone awaiting it (launch checks, checks started by server
// hints, buttons of the update screens). The updater's tasks catch their own failures; anything
// that still escapes is logged here rather than lost inside an unawaited task.
void startUpdateTask(QCoro::Task<> task);

} // namespace norvale
