#include "migrations.h"

#include "sqlite_db.h"

#include <array>
#include <string>

namespace norvale::deskd {

namespace {

// Step N turns schema N-1 into schema N. Never edit a released step; add a new one.
constexpr std::array<const char *, kSchemaVersion> kSteps = {
    // 1: accounts, sessions, the desk and its timeline.
    R"sql(
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  totp_secret BLOB,
  roles TEXT NOT NULL,
  can_change INTEGER NOT NULL,
  must_change_password INTEGER NOT NULL,
  kind TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  last_sign_in_at INTEGER NOT NULL DEFAULT 0,
  failed_attempts INTEGER NOT NULL DEFAULT 0,
  locked_until INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE tokens (
  hash BLOB PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  desk_access INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  last_used_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE TABLE groups (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  help TEXT NOT NULL,
  position INTEGER NOT NULL
);
CREATE TABLE tickets (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  tenant_name TEXT NOT NULL,
  topic INTEGER NOT NULL,
  source INTEGER NOT NULL,
  channel_id TEXT NOT NULL,
  channel_name TEXT NOT NULL,
  channel_number INTEGER NOT NULL,
  subject TEXT NOT NULL,
  description TEXT NOT NULL,
  state INTEGER NOT NULL,
  resolution TEXT NOT NULL,
  group_id TEXT NOT NULL,
  assignee TEXT NOT NULL,
  incident_key TEXT NOT NULL,
  opened_at_us INTEGER NOT NULL,
  updated_at_us INTEGER NOT NULL,
  resolved_at_us INTEGER NOT NULL,
  version INTEGER NOT NULL,
  opened_by TEXT NOT NULL
);
CREATE TABLE ticket_events (
  ticket_id TEXT NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  at_us INTEGER NOT NULL,
  author TEXT NOT NULL,
  text TEXT NOT NULL,
  state INTEGER NOT NULL,
  internal INTEGER NOT NULL,
  PRIMARY KEY (ticket_id, seq)
);
)sql",
    // 2: update hints that every response carries, and a counter for new ticket ids.
    R"sql(
CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE INDEX tokens_by_account ON tokens(account_id);
)sql",
    // 3: the time step of the last second-factor code accepted, so that no code is accepted twice.
    R"sql(
ALTER TABLE accounts ADD COLUMN totp_last_step INTEGER NOT NULL DEFAULT 0;
)sql",
};

int userVersion(SqliteDb &db) {
  Statement query = db.prepare("PRAGMA user_version");
  return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

} // namespace

void migrate(SqliteDb &db) {
  const int current = userVersion(db);
  if (current > kSchemaVersion) {
    throw DbError("the data folder was written by a newer norvale-deskd (schema " + std::to_string(current) +
                  ")");
  }
  for (int version = current + 1; version <= kSchemaVersion; ++version) {
    Transaction transaction(db);
    db.exec(kSteps[static_cast<std::size_t>(version - 1)]);
    // PRAGMA takes no bound parameters; the value is our own integer.
    db.exec(("PRAGMA user_version=" + std::to_string(version)).c_str());
    transaction.commit();
  }
}

} // namespace norvale::deskd
