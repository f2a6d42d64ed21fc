#include "rpc/rpc_log.h"

namespace norvale {

Q_LOGGING_CATEGORY(rpcLog, "norvale.rpc")

} // namespace norvale
