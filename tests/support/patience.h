#pragma once

namespace norvale::test {

// How long a test waits for something that is bound to happen (a server's answer, a live event, a
// screen change) before it calls it a failure. A wait ends as soon as its condition holds, so a
// generous figure costs nothing when things work; it only has to outlast a loaded machine running
// sanitizer builds on two shared cores.
inline constexpr int kPatienceMs = 20000;

} // namespace norvale::test
