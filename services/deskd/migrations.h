#pragma once

namespace norvale::deskd {

class SqliteDb;

// The schema version this build writes; stored in PRAGMA user_version.
constexpr int kSchemaVersion = 3;

// Brings the database up to kSchemaVersion, one step per transaction. Refuses a database written
// by a newer build rather than guessing at its layout.
void migrate(SqliteDb &db);

} // namespace norvale::deskd
