#include "platform/save/sqlite_save_store.h"
#include "platform/web/web_bridge.h"

#include <sqlite3.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/save/memory_save_store.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

struct Finalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// Why a file cannot serve as the store. Damage means the bytes are not a store of ours (move the
// file aside); anything else means the file cannot be used right now (leave it alone).
struct Failure {
  bool is_damage = false;
  std::string reason;
};
using Check = std::optional<Failure>;

bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string ErrorText(sqlite3* db, int rc) {
  if (db != nullptr && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

// `what` leads the reason when given; SQLite's own message follows.
Failure SqlFailure(sqlite3* db, int rc, const std::string& what = "") {
  return Failure{IsDamage(rc), what.empty() ? ErrorText(db, rc) : what + ": " + ErrorText(db, rc)};
}

// sqlite3_bind_text treats a null pointer as SQL NULL; an empty view may have one.
const char* TextData(std::string_view text) { return text.empty() ? "" : text.data(); }

std::string ColumnText(sqlite3_stmt* row, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  const int bytes = sqlite3_column_bytes(row, column);
  return text == nullptr ? std::string() : std::string(text, static_cast<size_t>(bytes));
}

// Runs `sql`, handing each row to on_row until it returns false. SQLITE_OK when all went well.
template <typename OnRow>
int ForEachRow(sqlite3* db, const char* sql, OnRow on_row) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, Finalizer> statement(raw);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    if (!on_row(raw)) return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

const char* StorageName(int storage) {
  switch (storage) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "a blob";
    default: return "NULL";
  }
}

// The value of a row whose `type_column` and `value_column` follow the encoding; nullopt with
// `problem` set when they do not.
std::optional<SaveValue> Decode(sqlite3_stmt* row, int type_column, int value_column,
                                std::string& problem) {
  const std::string type = ColumnText(row, type_column);
  const int storage = sqlite3_column_type(row, value_column);
  auto mismatch = [&]() -> std::optional<SaveValue> {
    problem = "is of type '" + type + "' but holds " + StorageName(storage);
    return std::nullopt;
  };
  if (type == "int") {
    if (storage != SQLITE_INTEGER) return mismatch();
    const sqlite3_int64 value = sqlite3_column_int64(row, value_column);
    if (value < INT_MIN || value > INT_MAX) {
      problem = "holds " + std::to_string(value) + ", beyond the range of an int";
      return std::nullopt;
    }
    return SaveValue(static_cast<int>(value));
  }
  if (type == "float") {
    if (storage == SQLITE_NULL) return SaveValue(std::numeric_limits<float>::quiet_NaN());
    if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return mismatch();
    const double value = sqlite3_column_double(row, value_column);
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
      problem = "holds a real beyond the range of a float";
      return std::nullopt;
    }
    return SaveValue(static_cast<float>(value));
  }
  if (type == "string") {
    if (storage != SQLITE_TEXT) return mismatch();
    return SaveValue(ColumnText(row, value_column));
  }
  if (type == "int_array") {
    if (storage != SQLITE_TEXT) return mismatch();
    const std::string text = ColumnText(row, value_column);
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) {
      problem = "is of type 'int_array' but is not a JSON array";
      return std::nullopt;
    }
    std::vector<int> values;
    values.reserve(parsed.size());
    for (const auto& element : parsed) {
      const bool is_int =
          element.is_number_unsigned()  ? element.get<uint64_t>() <= INT_MAX
          : element.is_number_integer() ? element.get<int64_t>() >= INT_MIN &&
                                              element.get<int64_t>() <= INT_MAX
                                        : false;
      if (!is_int) {
        problem = "is of type 'int_array' but holds " + element.dump() + ", not an int";
        return std::nullopt;
      }
      values.push_back(element.get<int>());
    }
    return SaveValue(std::move(values));
  }
  problem = "has the unknown type '" + type + "'";
  return std::nullopt;
}

int Bind(sqlite3_stmt* statement, std::string_view key, const SaveValue& value) {
  int rc = sqlite3_bind_text64(statement, 1, TextData(key), key.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
  if (rc != SQLITE_OK) return rc;
  if (const int* number = std::get_if<int>(&value)) {
    rc = sqlite3_bind_text(statement, 2, "int", -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 3, *number);
  } else if (const float* real = std::get_if<float>(&value)) {
    rc = sqlite3_bind_text(statement, 2, "float", -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) {
      rc = std::isnan(*real) ? sqlite3_bind_null(statement, 3)
                             : sqlite3_bind_double(statement, 3, *real);
    }
  } else if (const std::string* text = std::get_if<std::string>(&value)) {
    rc = sqlite3_bind_text(statement, 2, "string", -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) {
      rc = sqlite3_bind_text64(statement, 3, TextData(*text), text->size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
    }
  } else {
    const std::string json = nlohmann::json(std::get<std::vector<int>>(value)).dump();
    rc = sqlite3_bind_text(statement, 2, "int_array", -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) {
      rc = sqlite3_bind_text64(statement, 3, json.data(), json.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
    }
  }
  return rc;
}

// Reads the whole file without writing to it: integrity, table layout, every value.
Check CheckStore(sqlite3* db) {
  std::string integrity;
  int rc = ForEachRow(db, "PRAGMA quick_check", [&](sqlite3_stmt* row) {
    integrity = ColumnText(row, 0);
    return integrity == "ok";
  });
  if (rc != SQLITE_OK) return SqlFailure(db, rc);
  if (integrity != "ok") return Failure{true, "it is corrupt: " + integrity};

  std::vector<std::string> columns;
  bool is_key_primary = false;
  rc = ForEachRow(db, "PRAGMA table_info(save_values)", [&](sqlite3_stmt* row) {
    columns.push_back(ColumnText(row, 1));
    if (columns.back() == "key" && sqlite3_column_int(row, 5) == 1) is_key_primary = true;
    return true;
  });
  if (rc != SQLITE_OK) return SqlFailure(db, rc);
  if (columns.empty()) {
    std::string tables;
    rc = ForEachRow(db,
                    "SELECT name FROM sqlite_master WHERE type = 'table' "
                    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                    [&](sqlite3_stmt* row) {
                      tables += (tables.empty() ? "" : ", ") + ColumnText(row, 0);
                      return true;
                    });
    if (rc != SQLITE_OK) return SqlFailure(db, rc);
    if (!tables.empty()) {
      return Failure{true, "it is a database of other tables (" + tables + "), not a save store"};
    }
    return std::nullopt;  // an empty database: a new store
  }
  std::vector<std::string> sorted = columns;
  std::sort(sorted.begin(), sorted.end());
  if (sorted != std::vector<std::string>{"key", "type", "value"} || !is_key_primary) {
    std::string listed;
    for (const auto& column : columns) listed += (listed.empty() ? "" : ", ") + column;
    return Failure{true, "its table save_values has the columns (" + listed +
                             ") instead of key (primary key), type, value"};
  }

  std::string bad_value;
  rc = ForEachRow(db, "SELECT key, type, value FROM save_values", [&](sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
      bad_value = "a key is not text";
      return false;
    }
    std::string problem;
    if (!Decode(row, 1, 2, problem)) {
      bad_value = "the value of key '" + ColumnText(row, 0) + "' " + problem;
      return false;
    }
    return true;
  });
  if (rc != SQLITE_OK) return SqlFailure(db, rc);
  if (!bad_value.empty()) return Failure{true, bad_value};
  return std::nullopt;
}

Check PrepareForWriting(sqlite3* db) {
  // WAL + FULL: each save is one commit, synced before Save returns. In a browser the files are
  // written back to IndexedDB after each commit, and a rollback journal, gone by then, keeps the
  // database one file from one moment.
#ifdef __EMSCRIPTEN__
  int rc = ForEachRow(db, "PRAGMA journal_mode=DELETE", [](sqlite3_stmt*) { return true; });
#else
  int rc = ForEachRow(db, "PRAGMA journal_mode=WAL", [](sqlite3_stmt*) { return true; });
#endif
  if (rc != SQLITE_OK) return SqlFailure(db, rc, "it cannot be prepared for writing");
  static constexpr const char* kSetup[] = {
      "PRAGMA synchronous=FULL",
      "CREATE TABLE IF NOT EXISTS save_values "
      "(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)",
      // Marks the layout's version and proves the file takes writes.
      "PRAGMA user_version=1",
  };
  for (const char* sql : kSetup) {
    rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return SqlFailure(db, rc, "it cannot be written");
  }
  return std::nullopt;
}

bool IsTaken(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// Renames the damaged file (and its SQLite companions, which belong to it) to a name not yet
// taken. Returns the new name, or nullopt with `problem` set.
std::optional<fs::path> MoveAside(const fs::path& file, const LocalDateTime& now,
                                  std::string& problem) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  static constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
  const std::string base = file.string() + ".damaged-" + stamp;
  std::string aside = base;
  for (int n = 2;; ++n) {
    bool is_taken = IsTaken(aside);
    for (const char* suffix : kCompanions) is_taken = is_taken || IsTaken(aside + suffix);
    if (!is_taken) break;
    aside = base + "-" + std::to_string(n);
  }
  std::error_code error;
  fs::rename(file, aside, error);
  if (error) {
    problem = "renaming it to " + aside + " failed: " + error.message();
    return std::nullopt;
  }
  for (const char* suffix : kCompanions) {
    const fs::path companion = file.string() + suffix;
    if (!IsTaken(companion)) continue;
    fs::rename(companion, aside + suffix, error);
    if (error) {
      problem = "it was renamed to " + aside + " but " + companion.string() +
                " could not follow it: " + error.message();
      return std::nullopt;
    }
  }
  return fs::path(aside);
}

}  // namespace

void SqliteSaveStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void SqliteSaveStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

SqliteSaveStore::~SqliteSaveStore() = default;

SqliteSaveStore::Attempt SqliteSaveStore::TryOpen(const fs::path& file) {
  std::unique_ptr<SqliteSaveStore> store(new SqliteSaveStore(file));
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  store->db_.reset(raw);
  if (rc != SQLITE_OK) {
    return {Outcome::kUnavailable, "it cannot be opened: " + ErrorText(raw, rc), nullptr};
  }
  sqlite3* db = raw;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  // Until the file is known to be ours, closing must not fold a leftover WAL into it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  Check failure = CheckStore(db);
  if (!failure) failure = PrepareForWriting(db);
  if (failure) {
    return {failure->is_damage ? Outcome::kDamaged : Outcome::kUnavailable, failure->reason,
            nullptr};
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  struct Prepared {
    Statement& statement;
    const char* sql;
  };
  const Prepared statements[] = {
      {store->select_one_, "SELECT type, value FROM save_values WHERE key = ?1"},
      {store->select_all_, "SELECT key, type, value FROM save_values"},
      {store->upsert_, "INSERT OR REPLACE INTO save_values (key, type, value) VALUES (?1, ?2, ?3)"},
  };
  for (const auto& [statement, sql] : statements) {
    sqlite3_stmt* prepared = nullptr;
    const int prepare_rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared,
                                              nullptr);
    statement.reset(prepared);
    if (prepare_rc != SQLITE_OK) {
      return {Outcome::kUnavailable, "it cannot be queried: " + ErrorText(db, prepare_rc),
              nullptr};
    }
  }
  return {Outcome::kOpened, "", std::move(store)};
}

SqliteSaveStore::OpenResult SqliteSaveStore::Open(fs::path file, const LocalDateTime& now) {
  const std::string name = file.string();
  auto in_memory = [](std::string notice) {
    return OpenResult{std::make_unique<MemorySaveStore>(), std::move(notice), true};
  };
  const std::string memory_only = "Progress is kept in memory for this session only.";

  std::error_code error;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), error);
  if (error) {
    return in_memory("The save file " + name + " cannot be used (its folder cannot be created: " +
                     error.message() + "). " + memory_only);
  }

  Attempt first = TryOpen(file);
  if (first.outcome == Outcome::kOpened) return OpenResult{std::move(first.store), "", false};
  if (first.outcome == Outcome::kUnavailable) {
    return in_memory("The save file " + name + " cannot be used (" + first.reason + "). " +
                     memory_only);
  }

  const std::string damaged = "The save file " + name + " could not be read (" + first.reason + ")";
  std::string move_problem;
  const std::optional<fs::path> aside = MoveAside(file, now, move_problem);
  if (!aside) {
    return in_memory(damaged + ". It could not be moved aside (" + move_problem + "). " +
                     memory_only);
  }
  Attempt fresh = TryOpen(file);
  if (fresh.outcome != Outcome::kOpened) {
    return in_memory(damaged + ". It was moved aside to " + aside->string() +
                     ", but a new save file could not be started (" + fresh.reason + "). " +
                     memory_only);
  }
  return OpenResult{std::move(fresh.store),
                    damaged + ". It was moved aside to " + aside->string() +
                        " and a new save file was started.",
                    false};
}

std::optional<SaveValue> SqliteSaveStore::Read(std::string_view key) {
  if (auto it = unwritten_.find(key); it != unwritten_.end()) return it->second;
  sqlite3_stmt* statement = select_one_.get();
  std::optional<SaveValue> value;
  if (sqlite3_bind_text64(statement, 1, TextData(key), key.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    std::string problem;
    value = Decode(statement, 0, 1, problem);
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return value;
}

void SqliteSaveStore::Write(std::string_view key, const SaveValue& value) {
  sqlite3_stmt* statement = upsert_.get();
  int rc = Bind(statement, key, value);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  const std::string error = rc == SQLITE_DONE ? "" : ErrorText(db_.get(), rc);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (rc == SQLITE_DONE) {
    if (auto it = unwritten_.find(key); it != unwritten_.end()) unwritten_.erase(it);
    WebSaveCommitted();
    return;
  }
  write_problem_ = "saving '" + std::string(key) + "' to " + file_.string() + " failed: " + error;
  unwritten_.insert_or_assign(std::string(key), value);
}

std::vector<std::pair<std::string, SaveValue>> SqliteSaveStore::ReadAll() {
  std::map<std::string, SaveValue, std::less<>> all;
  sqlite3_stmt* statement = select_all_.get();
  while (sqlite3_step(statement) == SQLITE_ROW) {
    if (sqlite3_column_type(statement, 0) != SQLITE_TEXT) continue;
    std::string problem;
    if (auto value = Decode(statement, 1, 2, problem)) {
      all.insert_or_assign(ColumnText(statement, 0), std::move(*value));
    }
  }
  sqlite3_reset(statement);
  for (const auto& [key, value] : unwritten_) all.insert_or_assign(key, value);
  return {all.begin(), all.end()};
}

}  // namespace pb
