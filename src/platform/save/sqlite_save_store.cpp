#include "platform/save/sqlite_save_store.h"
#include "platform/web/web_bridge.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include <unistd.h>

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
  std::string reason;  // one line
  std::string detail;  // SQLite's full report, for the log
};

// Messages for the player are one line: SQLite's reports may hold line breaks or control bytes.
std::string OneLine(std::string_view text) {
  std::string line;
  for (char c : text) {
    const bool is_control = static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    if (!is_control) line += c;
    else if (!line.empty() && line.back() != ' ') line += ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}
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
  const std::string text = OneLine(ErrorText(db, rc));
  return Failure{IsDamage(rc), what.empty() ? text : what + ": " + text, ""};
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

// The integrity check reads every page and compares every index with its table, which the quicker
// check does not (an index that disagrees with its table loses saves silently). Our file is a few
// pages; the budget bounds the time a huge foreign file could take.
constexpr int kCheckStepsPerCall = 1000;
constexpr int kCheckCallBudget = 20000;  // about 20 million virtual-machine steps

// Reads the whole file without writing to it: integrity, table layout, every value (into `values`
// when given).
Check CheckStore(sqlite3* db, std::map<std::string, SaveValue, std::less<>>* values = nullptr) {
  std::vector<std::string> report;
  int calls = 0;
  sqlite3_progress_handler(
      db, kCheckStepsPerCall,
      [](void* counter) { return ++*static_cast<int*>(counter) > kCheckCallBudget ? 1 : 0; },
      &calls);
  int rc = ForEachRow(db, "PRAGMA integrity_check(20)", [&](sqlite3_stmt* row) {
    report.push_back(ColumnText(row, 0));
    return true;
  });
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  if ((rc & 0xff) == SQLITE_INTERRUPT) {
    return Failure{true, "it is too large to be checked as a save store", ""};
  }
  if (rc != SQLITE_OK) return SqlFailure(db, rc);
  if (report.size() != 1 || report[0] != "ok") {
    std::string detail;
    for (const auto& line : report) detail += (detail.empty() ? "" : "\n") + line;
    return Failure{true, "it is corrupt: " + OneLine(report.empty() ? "" : report[0]), detail};
  }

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
      return Failure{true, "it is a database of other tables (" + tables + "), not a save store", ""};
    }
    return std::nullopt;  // an empty database: a new store
  }
  std::vector<std::string> sorted = columns;
  std::sort(sorted.begin(), sorted.end());
  if (sorted != std::vector<std::string>{"key", "type", "value"} || !is_key_primary) {
    std::string listed;
    for (const auto& column : columns) listed += (listed.empty() ? "" : ", ") + column;
    return Failure{true, "its table save_values has the columns (" + listed +
                             ") instead of key (primary key), type, value", ""};
  }

  std::string bad_value;
  rc = ForEachRow(db, "SELECT key, type, value FROM save_values", [&](sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
      bad_value = "a key is not text";
      return false;
    }
    std::string problem;
    auto value = Decode(row, 1, 2, problem);
    if (!value) {
      bad_value = "the value of key '" + OneLine(ColumnText(row, 0)) + "' " + problem;
      return false;
    }
    if (values) values->insert_or_assign(ColumnText(row, 0), std::move(*value));
    return true;
  });
  if (rc != SQLITE_OK) return SqlFailure(db, rc);
  if (!bad_value.empty()) return Failure{true, bad_value, ""};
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
      "CREATE TABLE IF NOT EXISTS save_values (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)",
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

bool SameValue(const SaveValue& a, const SaveValue& b) {
  const float* x = std::get_if<float>(&a);
  const float* y = std::get_if<float>(&b);
  if (x && y && std::isnan(*x) && std::isnan(*y)) return true;
  return a == b;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The values of a file that cannot be opened for writing, read without writing anything (not even
// the companions a WAL file needs). Nullopt with `failure` set when it cannot be read either.
std::optional<std::map<std::string, SaveValue, std::less<>>> ReadOnlyValues(const fs::path& file,
                                                                            Failure& failure) {
  std::error_code error;
  if (!fs::exists(file, error)) {
    failure = {false, "it does not exist and cannot be created", ""};
    return std::nullopt;
  }
  // Without a WAL of its own the main file holds everything, and the immutable form reads it
  // without creating companions (which would keep the file's read-only mode and block writing
  // once the file itself is writable again). With one, saves may sit in the WAL: a plain
  // read-only open reads them.
  const std::string uri = "file:" + file.string() + "?immutable=1";
  const bool has_wal = fs::file_size(file.string() + "-wal", error) > 0 && !error;
  std::vector<std::pair<std::string, int>> ways = {{uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI}};
  if (has_wal) ways.insert(ways.begin(), {file.string(), SQLITE_OPEN_READONLY});
  for (const auto& [name, flags] : ways) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    std::unique_ptr<sqlite3, void (*)(sqlite3*)> db(raw, [](sqlite3* d) { sqlite3_close_v2(d); });
    if (rc != SQLITE_OK) {
      failure = {false, "it cannot be opened: " + OneLine(ErrorText(raw, rc)), ""};
      continue;
    }
    sqlite3_extended_result_codes(raw, 1);
    std::map<std::string, SaveValue, std::less<>> values;
    Check check = CheckStore(raw, &values);
    if (!check) return values;
    failure = *check;
    if (failure.is_damage) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

void SqliteSaveStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void SqliteSaveStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

SqliteSaveStore::~SqliteSaveStore() = default;

SqliteSaveStore::Attempt SqliteSaveStore::TryOpen(const fs::path& file) {
  std::error_code error;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), error);
  if (error) {
    return {Outcome::kUnavailable, "its folder cannot be created: " + OneLine(error.message()),
            nullptr, ""};
  }
  // SQLite would open a read-only file for reading and create its WAL companions with the file's
  // mode, which would then refuse writes even once the file itself takes them again.
  if (::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0) {
    return {Outcome::kUnavailable, "it is read-only", nullptr, ""};
  }
  std::unique_ptr<SqliteSaveStore> store(new SqliteSaveStore(file));
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  store->db_.reset(raw);
  if (rc != SQLITE_OK) {
    return {Outcome::kUnavailable, "it cannot be opened: " + OneLine(ErrorText(raw, rc)), nullptr, ""};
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
            nullptr, failure->detail};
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
      return {Outcome::kUnavailable, "it cannot be queried: " + OneLine(ErrorText(db, prepare_rc)),
              nullptr, ""};
    }
  }
  return {Outcome::kOpened, "", std::move(store), ""};
}

SqliteSaveStore::OpenResult SqliteSaveStore::Open(fs::path file, const LocalDateTime& now) {
  const std::string name = file.string();
  const std::string held =
      "Progress cannot be saved: changes are kept in memory for this session and saved once the "
      "file can be written again.";
  // A store with no usable file: it serves `values` and keeps trying to reach the file.
  auto in_memory = [&](std::string notice, std::string detail, Values values = {},
                       bool is_file_gone = false) {
    std::unique_ptr<SqliteSaveStore> store(new SqliteSaveStore(file));
    store->now_ = now;
    (is_file_gone ? store->unwritten_ : store->held_) = std::move(values);
    store->has_told_ = true;
    store->last_try_ = SteadySeconds();
    return OpenResult{std::move(store), std::move(notice), std::move(detail), true};
  };

  Attempt first = TryOpen(file);
  if (first.outcome == Outcome::kOpened) {
    first.store->now_ = now;
    return OpenResult{std::move(first.store), "", "", false};
  }
  if (first.outcome == Outcome::kUnavailable) {
    Failure read_failure;
    std::optional<Values> values = ReadOnlyValues(file, read_failure);
    if (values) {
      return in_memory("The save file " + name + " cannot be written (" + first.reason +
                           "); its progress is used as it stands. " + held,
                       first.detail, std::move(*values));
    }
    if (!read_failure.is_damage) {
      return in_memory("The save file " + name + " cannot be used (" + first.reason + "). " + held,
                       first.detail);
    }
    first.reason = read_failure.reason;
    first.detail = read_failure.detail;
  }

  const std::string damaged = "The save file " + name + " could not be read (" + first.reason + ")";
  std::string move_problem;
  const std::optional<fs::path> aside = MoveAside(file, now, move_problem);
  if (!aside) {
    return in_memory(damaged + ". It could not be moved aside (" + OneLine(move_problem) + "). " +
                         held,
                     first.detail, {}, true);
  }
  Attempt fresh = TryOpen(file);
  if (fresh.outcome != Outcome::kOpened) {
    return in_memory(damaged + ". It was moved aside to " + aside->string() +
                         ", but a new save file could not be started (" + fresh.reason + "). " +
                         held,
                     first.detail, {}, true);
  }
  fresh.store->now_ = now;
  return OpenResult{std::move(fresh.store),
                    damaged + ". It was moved aside to " + aside->string() +
                        " and a new save file was started.",
                    first.detail, false};
}

void SqliteSaveStore::Adopt(SqliteSaveStore&& opened) {
  CloseFile();
  db_ = std::move(opened.db_);
  select_one_ = std::move(opened.select_one_);
  select_all_ = std::move(opened.select_all_);
  upsert_ = std::move(opened.upsert_);
}

void SqliteSaveStore::CloseFile() {
  select_one_.reset();
  select_all_.reset();
  upsert_.reset();
  db_.reset();
}

std::string SqliteSaveStore::WriteToFile(std::string_view key, const SaveValue& value,
                                         bool& is_damage) {
  is_damage = false;
  sqlite3_stmt* statement = upsert_.get();
  int rc = Bind(statement, key, value);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  const std::string error = rc == SQLITE_DONE ? "" : OneLine(ErrorText(db_.get(), rc));
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (rc != SQLITE_DONE) {
    is_damage = IsDamage(rc);
    return error;
  }
  // Read back through the key's index: a file whose index has gone wrong takes the write but
  // would not give it back.
  statement = select_one_.get();
  std::optional<SaveValue> stored;
  rc = sqlite3_bind_text64(statement, 1, TextData(key), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    std::string problem;
    stored = Decode(statement, 0, 1, problem);
  }
  const std::string read_error = rc == SQLITE_ROW ? "" : OneLine(ErrorText(db_.get(), rc));
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (stored && SameValue(*stored, value)) {
    WebSaveCommitted();
    return "";
  }
  is_damage = rc == SQLITE_ROW || rc == SQLITE_DONE || IsDamage(rc);
  return is_damage ? "the value saved under '" + OneLine(key) + "' did not read back" : read_error;
}

bool SqliteSaveStore::WriteUnwritten() {
  int replaced = 0;
  while (db_ && !unwritten_.empty()) {
    auto it = unwritten_.begin();
    bool is_damage = false;
    const std::string problem = WriteToFile(it->first, it->second, is_damage);
    // A new file that is damaged at once says the trouble is not the file: stop replacing.
    if (is_damage && ++replaced == 1) {
      ReplaceDamagedFile(problem);
      continue;
    }
    if (!problem.empty()) {
      CannotWrite("saving '" + OneLine(it->first) + "' to " + file_.string() + " failed: " + problem);
      return false;
    }
    held_.erase(it->first);
    unwritten_.erase(it);
  }
  if (!db_) return false;
  held_.clear();
  write_problem_.clear();
  has_told_ = false;
  return true;
}

SqliteSaveStore::Values SqliteSaveStore::Salvage() {
  Values all = held_;
  if (sqlite3_stmt* statement = select_all_.get()) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      if (sqlite3_column_type(statement, 0) != SQLITE_TEXT) continue;
      std::string problem;
      if (auto value = Decode(statement, 1, 2, problem)) {
        all.insert_or_assign(ColumnText(statement, 0), std::move(*value));
      }
    }
    sqlite3_reset(statement);
  }
  for (const auto& [key, value] : unwritten_) all.insert_or_assign(key, value);
  return all;
}

void SqliteSaveStore::ReplaceDamagedFile(const std::string& reason) {
  // Everything known goes to the new file: what the old one still gives, and what was not written.
  unwritten_ = Salvage();
  held_.clear();
  // The damaged file is set aside as it is: its WAL must not be folded into it on closing.
  if (db_) sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  CloseFile();
  std::string move_problem;
  const std::optional<fs::path> aside = MoveAside(file_, now_, move_problem);
  std::string notice = "The save file " + file_.string() + " was found damaged (" + reason + ")";
  if (!aside) {
    notice += " and could not be moved aside (" + OneLine(move_problem) + ").";
  } else {
    Attempt fresh = TryOpen(file_);
    notice += ". It was moved aside to " + aside->string();
    if (fresh.outcome == Outcome::kOpened) {
      Adopt(std::move(*fresh.store));
      notice += " and a new save file was started with this session's progress.";
    } else {
      notice += ", but a new save file could not be started (" + fresh.reason + ").";
    }
  }
  if (!db_) {
    notice += " Progress is kept in memory for this session and saved once the file can be "
              "written again.";
    write_problem_ = notice;
    last_try_ = SteadySeconds();
  }
  Notify(notice);
  has_told_ = !db_;
}

void SqliteSaveStore::CannotWrite(const std::string& problem) {
  write_problem_ = problem;
  if (has_told_) return;
  has_told_ = true;
  Notify("Progress cannot be saved right now (" + problem +
         "). It is kept for this session and saved once the file can be written again.");
}

bool SqliteSaveStore::IsRetryDue() const { return SteadySeconds() - last_try_ >= retry_seconds_; }

bool SqliteSaveStore::RetryWriting() {
  if (!db_) {
    last_try_ = SteadySeconds();
    Attempt attempt = TryOpen(file_);
    if (attempt.outcome == Outcome::kDamaged) {
      // The file changed since it was read, or damage kept it from being moved: start again.
      for (auto& [key, value] : held_) unwritten_.try_emplace(key, value);
      held_.clear();
      std::string move_problem;
      if (MoveAside(file_, now_, move_problem)) attempt = TryOpen(file_);
    }
    if (attempt.outcome != Outcome::kOpened) {
      write_problem_ = "the save file " + file_.string() + " cannot be written: " + attempt.reason;
      return false;
    }
    Adopt(std::move(*attempt.store));
  }
  return WriteUnwritten();
}

std::optional<SaveValue> SqliteSaveStore::Read(std::string_view key) {
  if (auto it = unwritten_.find(key); it != unwritten_.end()) return it->second;
  if (!db_) {
    if (auto it = held_.find(key); it != held_.end()) return it->second;
    return std::nullopt;
  }
  sqlite3_stmt* statement = select_one_.get();
  std::optional<SaveValue> value;
  int rc = sqlite3_bind_text64(statement, 1, TextData(key), key.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  std::string problem;
  if (rc == SQLITE_ROW) value = Decode(statement, 0, 1, problem);
  const std::string error = IsDamage(rc) ? OneLine(ErrorText(db_.get(), rc)) : "";
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (!error.empty() || (rc == SQLITE_ROW && !value)) {
    ReplaceDamagedFile(error.empty() ? "the value of key '" + OneLine(key) + "' " + problem : error);
    std::optional<SaveValue> known;
    if (auto it = unwritten_.find(key); it != unwritten_.end()) known = it->second;
    WriteUnwritten();
    return known;
  }
  return value;
}

bool SqliteSaveStore::Write(std::string_view key, const SaveValue& value) {
  if (!db_) {
    unwritten_.insert_or_assign(std::string(key), value);
    return IsRetryDue() && RetryWriting();
  }
  // A value the file already holds is on the disk: writing it again would only cost a commit and
  // its flush (some values, such as the day's stamp, are saved again at every stage start).
  if (unwritten_.find(key) == unwritten_.end()) {
    const std::optional<SaveValue> stored = Read(key);
    if (db_ && stored && SameValue(*stored, value)) return WriteUnwritten();
  }
  bool is_damage = false;
  const std::string problem = WriteToFile(key, value, is_damage);
  if (problem.empty()) {
    if (auto it = unwritten_.find(key); it != unwritten_.end()) unwritten_.erase(it);
    return WriteUnwritten();
  }
  unwritten_.insert_or_assign(std::string(key), value);
  if (is_damage) {
    ReplaceDamagedFile(problem);
    return WriteUnwritten();
  }
  CannotWrite("saving '" + OneLine(key) + "' to " + file_.string() + " failed: " + problem);
  return false;
}

std::vector<std::pair<std::string, SaveValue>> SqliteSaveStore::ReadAll() {
  Values all = held_;
  if (sqlite3_stmt* statement = select_all_.get()) {
    int rc;
    std::string bad;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      if (sqlite3_column_type(statement, 0) != SQLITE_TEXT) continue;
      std::string problem;
      if (auto value = Decode(statement, 1, 2, problem)) {
        all.insert_or_assign(ColumnText(statement, 0), std::move(*value));
      } else if (bad.empty()) {
        bad = "the value of key '" + OneLine(ColumnText(statement, 0)) + "' " + problem;
      }
    }
    const std::string error = IsDamage(rc) ? OneLine(ErrorText(db_.get(), rc)) : "";
    sqlite3_reset(statement);
    if (!error.empty() || !bad.empty()) {
      ReplaceDamagedFile(error.empty() ? bad : error);
      all = unwritten_;
      WriteUnwritten();
      return {all.begin(), all.end()};
    }
  }
  for (const auto& [key, value] : unwritten_) all.insert_or_assign(key, value);
  return {all.begin(), all.end()};
}

}  // namespace pb
