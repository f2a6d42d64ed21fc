/*
 * Wraps SQLite's C calls so that failures arrive as DbError and handles are freed by destructors.
 * A SqliteDb opens and configures the connection, prepare() yields Statements that borrow it, and
 * a Transaction brackets work with BEGIN and COMMIT or ROLLBACK. Statements and transactions must
 * therefore end before their SqliteDb does. A statement used again goes through reset(), then
 * bind, then step() or run().
 */
#include "sqlite_db.h"

#include <sqlite3.h>

namespace norvale::deskd {

namespace {

// Another process (the `hints` command) may write while the server runs; wait rather than fail.
constexpr int kBusyTimeoutMs = 5000;

// Reads the connection's latest error, so it must come before any other call on `db`.
[[noreturn]] void fail(sqlite3 *db, const char *what) {
  throw DbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

} // namespace

SqliteDb::SqliteDb(const std::filesystem::path &file) {
  // Every owner guards its connection with a lock of its own (see the header), so SQLite's lock on
  // each call, a column read included, would only cost: a million tickets are twenty million reads.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle, which holds the message and has to be closed here:
    // the destructor does not run when the constructor throws.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError("cannot open database: " + message);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db_, 1);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  exec("PRAGMA foreign_keys=ON");
}

SqliteDb::~SqliteDb() {
  sqlite3_close(db_);
}

void SqliteDb::exec(const char *sql) {
  char *error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw DbError("sql failed: " + message);
  }
}

Statement SqliteDb::prepare(const char *sql) {
  return Statement(db_, sql);
}

std::int64_t SqliteDb::lastInsertId() const {
  return sqlite3_last_insert_rowid(db_);
}

Statement::Statement(sqlite3 *db, const char *sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
    fail(db, "prepare failed");
  }
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

Statement::Statement(Statement &&other) noexcept : db_(other.db_), stmt_(other.stmt_) {
  other.stmt_ = nullptr;
}

Statement &Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
    fail(db_, "bind failed");
  }
  return *this;
}

Statement &Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's may go before step(). A view with
  // a null pointer binds NULL, not empty text.
  if (sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK) {
    fail(db_, "bind failed");
  }
  return *this;
}

Statement &Statement::bindBlob(int index, const std::vector<unsigned char> &value) {
  if (sqlite3_bind_blob64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
    fail(db_, "bind failed");
  }
  return *this;
}

Statement &Statement::bindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) {
    fail(db_, "bind failed");
  }
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    return true;
  }
  if (rc == SQLITE_DONE) {
    return false;
  }
  fail(db_, "step failed");
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  // A reset alone keeps the old bindings; once cleared, a parameter not bound again is NULL rather
  // than the previous row's value.
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::string Statement::text(int column) const {
  return std::string(textView(column));
}

std::string_view Statement::textView(int column) const {
  const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
  // The length is asked after the text, since that read may convert the value to UTF-8 and change
  // its size. NULL gives an empty view, so isNull() is needed to tell it from empty text.
  return data ? std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
              : std::string_view();
}

std::vector<unsigned char> Statement::blob(int column) const {
  const auto *data = static_cast<const unsigned char *>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  return data ? std::vector<unsigned char>(data, data + size) : std::vector<unsigned char>();
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Transaction::Transaction(SqliteDb &db) : db_(db) {
  // Takes the write lock at once, so a wait for another process happens here and not halfway
  // through.
  db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (!done_) {
    try {
      db_.exec("ROLLBACK");
    } catch (const DbError &) {
      // The transaction is gone either way; a destructor must not throw.
    }
  }
}

void Transaction::commit() {
  db_.exec("COMMIT");
  // Set only after COMMIT succeeds; if it throws, the destructor still rolls back.
  done_ = true;
}

} // namespace norvale::deskd
