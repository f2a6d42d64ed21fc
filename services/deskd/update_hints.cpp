/*
 * Keeps the update hints as rows of the settings table and turns them into response headers or a
 * refusal. store() replaces the whole set, while apply() works from a cached copy that is loaded
 * again when SQLite's data_version differs or store() has emptied the cache. One mutex guards both
 * connection and cache, and the methods ending in Locked expect it to be held.
 */
#include "update_hints.h"

#include "migrations.h"

#include <charconv>

namespace norvale::deskd {

namespace {

constexpr const char *kLatest = "hint.latest";
constexpr const char *kMinimum = "hint.minimum";
constexpr const char *kRefuseBelow = "hint.refuse_below";
constexpr const char *kRefusal = "hint.refusal";
constexpr std::size_t kMaxRefusalLength = 500;

// The whole text must be one number that fits: "12" gives 12, while "12a", "+12" and an empty text
// give none.
std::optional<long long> parseInteger(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

} // namespace

std::optional<long long> appBuildOf(std::string_view header) {
  const auto plus = header.rfind('+');
  if (plus == std::string_view::npos) {
    return std::nullopt;
  }
  return parseInteger(header.substr(plus + 1));
}

std::string hintProblem(const HintValues &values) {
  for (char c : values.latest) {
    const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         c == '.' || c == '+' || c == '-';
    if (!allowed) {
      return "--latest takes a version such as 1.1.0+12";
    }
  }
  // The loop checks characters alone; "1.1.0+beta" passes it and fails here, because no number
  // follows the last plus.
  if (!values.latest.empty() && !appBuildOf(values.latest)) {
    return "--latest takes a version such as 1.1.0+12";
  }
  if (values.refusal.size() > kMaxRefusalLength) {
    return "--refusal is too long";
  }
  if (!values.refusal.empty() && !values.refuseBelow) {
    return "--refusal needs --refuse-below";
  }
  return {};
}

UpdateHints::UpdateHints(const std::filesystem::path &database) : db_(database) {
  migrate(db_);
}

void UpdateHints::store(const HintValues &values) {
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  // Hints missing from `values` are thereby removed, not kept at their old value. Deleting and
  // inserting in one transaction keeps other connections from seeing half a set.
  db_.exec("DELETE FROM settings WHERE key LIKE 'hint.%'");
  Statement insert = db_.prepare("INSERT INTO settings (key, value) VALUES (?, ?)");
  auto put = [&insert](const char *key, const std::string &value) {
    // SQLite refuses new bindings on a statement that has been stepped until it is reset.
    insert.reset();
    insert.bind(1, key).bind(2, value);
    insert.run();
  };
  if (!values.latest.empty()) {
    put(kLatest, values.latest);
  }
  if (values.minimum) {
    put(kMinimum, std::to_string(*values.minimum));
  }
  if (values.refuseBelow) {
    put(kRefuseBelow, std::to_string(*values.refuseBelow));
    put(kRefusal, values.refusal);
  }
  transaction.commit();
  // Our own writes do not move our data_version.
  cached_.reset();
}

HintValues UpdateHints::load() {
  std::lock_guard lock(mutex_);
  // Reads the table directly and leaves the cache as it is.
  return loadLocked();
}

const HintValues &UpdateHints::currentLocked() {
  Statement version = db_.prepare("PRAGMA data_version");
  // The version is read before the rows, so a commit landing in between shows up as a new version
  // on the next call. In the reverse order, old rows could be filed under the new version and
  // stay.
  const std::int64_t now = version.step() ? version.integer(0) : -1;
  if (!cached_ || now != cachedVersion_) {
    cached_ = loadLocked();
    cachedVersion_ = now;
  }
  return *cached_;
}

HintValues UpdateHints::loadLocked() {
  HintValues values;
  Statement query = db_.prepare("SELECT key, value FROM settings WHERE key LIKE 'hint.%'");
  while (query.step()) {
    const std::string key = query.text(0);
    const std::string value = query.text(1);
    if (key == kLatest) {
      values.latest = value;
    } else if (key == kMinimum) {
      values.minimum = parseInteger(value);
    } else if (key == kRefuseBelow) {
      values.refuseBelow = parseInteger(value);
    } else if (key == kRefusal) {
      values.refusal = value;
    }
  }
  return values;
}

grpc::Status UpdateHints::apply(grpc::ServerContextBase &context) {
  HintValues values;
  {
    std::lock_guard lock(mutex_);
    // A copy, because the cache behind the reference may be replaced once the lock is released.
    values = currentLocked();
  }
  if (!values.latest.empty()) {
    context.AddInitialMetadata("x-morvel-app-latest", values.latest);
  }
  if (values.minimum) {
    context.AddInitialMetadata("x-morvel-app-minimum", std::to_string(*values.minimum));
  }
  // The hint headers are added by now, so a refused call carries them too. The threshold itself
  // passes: with 12, build 11 is refused and 12 goes on, as does a call with no readable build.
  // `minimum` is announced but refuses nothing here.
  if (values.refuseBelow) {
    const auto &metadata = context.client_metadata();
    const auto app = metadata.find("x-morvel-app");
    if (app != metadata.end()) {
      const auto build = appBuildOf(std::string_view(app->second.data(), app->second.size()));
      if (build && *build < *values.refuseBelow) {
        return grpc::Status(grpc::StatusCode::FAILED_PRECONDITION, "app-update-required: " + values.refusal);
      }
    }
  }
  return grpc::Status::OK;
}

} // namespace norvale::deskd
