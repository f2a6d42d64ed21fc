#pragma once

namespace norvale::deskd {

// norvale-deskd serve|seed|accounts|totp|hints ...; returns the exit status (2 for a usage error).
int runCommandLine(int argc, char **argv);

} // namespace norvale::deskd
