#pragma once

namespace norvale {

// Ends the application with exit code 0 as soon as control returns to the event loop. Nothing
// can cancel it (no window is asked whether it may close).
void quitApplicationNow();

} // namespace norvale
