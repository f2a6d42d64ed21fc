#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace norvale::deskd {

// Any failure of the database; the message never holds bound values, only SQLite's own text.
class DbError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class Statement;

// One SQLite connection in WAL mode. Values only ever reach SQL through bound parameters.
// A connection is not shared between threads without the owner's own lock.
class SqliteDb {
public:
  explicit SqliteDb(const std::filesystem::path &file);
  ~SqliteDb();
  SqliteDb(const SqliteDb &) = delete;
  SqliteDb &operator=(const SqliteDb &) = delete;

  // Runs fixed SQL without parameters (schema, pragmas, transactions).
  void exec(const char *sql);
  Statement prepare(const char *sql);
  std::int64_t lastInsertId() const;
  sqlite3 *handle() const { return db_; }

private:
  sqlite3 *db_ = nullptr;
};

// A prepared statement; bind with 1-based indexes, then step() until it returns false.
class Statement {
public:
  Statement(sqlite3 *db, const char *sql);
  ~Statement();
  Statement(Statement &&other) noexcept;
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;
  Statement &operator=(Statement &&) = delete;

  Statement &bind(int index, std::int64_t value);
  Statement &bind(int index, std::string_view value);
  Statement &bindBlob(int index, const std::vector<unsigned char> &value);
  Statement &bindNull(int index);

  // True while a row is available.
  bool step();
  // Steps a statement that returns no rows.
  void run();
  void reset();

  std::int64_t integer(int column) const;
  std::string text(int column) const;
  // The text without a copy, valid until the statement steps, resets or is destroyed.
  std::string_view textView(int column) const;
  std::vector<unsigned char> blob(int column) const;
  bool isNull(int column) const;

private:
  sqlite3 *db_;
  sqlite3_stmt *stmt_ = nullptr;
};

// Commits on commit(), rolls back when left without it.
class Transaction {
public:
  explicit Transaction(SqliteDb &db);
  ~Transaction();
  Transaction(const Transaction &) = delete;
  Transaction &operator=(const Transaction &) = delete;
  void commit();

private:
  SqliteDb &db_;
  bool done_ = false;
};

} // namespace norvale::deskd
