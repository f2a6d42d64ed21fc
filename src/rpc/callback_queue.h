#pragma once

namespace norvale {

// grpc 1.51 on Linux runs the callbacks of all channels on one shared completion queue, which it
// tears down when the last channel that used it is destroyed. Destroying that channel while a
// callback is still returning (we free calls on the UI thread as soon as their result is posted)
// frees the queue twice. A channel that has used the queue and lives as long as the process keeps
// the queue up: every channel is made after this has run once.
void holdCallbackQueue();

} // namespace norvale
