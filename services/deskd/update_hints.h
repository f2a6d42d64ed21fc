#pragma once

#include "sqlite_db.h"

#include <grpcpp/grpcpp.h>

#include <mutex>
#include <optional>
#include <string>

namespace norvale::deskd {

// The update hints every response carries: the newest app ("x-morvel-app-latest"), the lowest build
// still served ("x-morvel-app-minimum"), and a refusal of calls from builds below a threshold.
struct HintValues {
  std::string latest;
  std::optional<long long> minimum;
  std::optional<long long> refuseBelow;
  std::string refusal;
};

// Checks a value before it is stored; returns the problem in words, or empty.
std::string hintProblem(const HintValues &values);

// Keeps the hints in memory and reads them again only when the database was changed from outside
// this connection (SQLite's data_version), so `norvale-deskd hints`, which writes from another
// process, takes effect from the next call on without every call reading the settings.
class UpdateHints {
public:
  explicit UpdateHints(const std::filesystem::path &database);

  void store(const HintValues &values);
  HintValues load();

  // Adds the hint headers to the response and answers whether the call may go on: status 9 with
  // "app-update-required: ..." for an app whose build (from "x-morvel-app") is below the threshold.
  grpc::Status apply(grpc::ServerContextBase &context);

private:
  HintValues loadLocked();
  // The hints as of the database's current data_version.
  const HintValues &currentLocked();

  std::mutex mutex_;
  SqliteDb db_;
  std::optional<HintValues> cached_;
  std::int64_t cachedVersion_ = -1;
};

// The build of an "x-morvel-app" value such as "norvale/1.0.0+10"; none when there is none.
std::optional<long long> appBuildOf(std::string_view header);

} // namespace norvale::deskd
