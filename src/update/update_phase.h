#pragma once

namespace norvale {

// What the updater is doing. A check goes idle → checking → idle; an installation goes idle →
// downloading → verifying → installing and ends the process, or falls back to idle.
enum class UpdatePhase { idle, checking, downloading, verifying, installing };

} // namespace norvale
