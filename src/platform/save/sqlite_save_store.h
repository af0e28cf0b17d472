#pragma once
// SqliteSaveStore: a SaveStore in one SQLite file, table save_values(key TEXT PRIMARY KEY, type,
// value). Each save is its own durable transaction (WAL, synchronous=FULL): once Save returns, the
// value survives the process being killed and is what the next load reads.
//
// Encoding by type column: "int" -> INTEGER, "float" -> REAL (NaN, which SQLite cannot hold, as
// NULL), "string" -> TEXT, "int_array" -> TEXT holding a JSON array of integers.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/device/local_date_time.h"
#include "platform/save/save_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pb {

class SqliteSaveStore : public SaveStore {
 public:
  struct OpenResult {
    // Never null: the file's store, or a MemorySaveStore when no file could be used.
    std::unique_ptr<SaveStore> store;
    // Empty when the file opened as it was; otherwise what happened, for the log and the player.
    std::string notice;
    bool is_in_memory = false;
  };

  // Opens `file`, creating it and its folders if missing. A file that is not a readable store
  // (not SQLite, corrupt, another table layout, a value that cannot be decoded) is renamed aside to
  // "<name>.damaged-YYYYMMDD-HHMMSS[-N]" with `now`, never changed or deleted, and a new store is
  // started. A file that cannot be opened or written at all gives a MemorySaveStore.
  static OpenResult Open(std::filesystem::path file,
                         const LocalDateTime& now = LocalDateTime::FromSystemNow());

  ~SqliteSaveStore() override;

  const std::filesystem::path& File() const { return file_; }
  // Why the last save that failed to reach the file failed, or empty. Such saves are still held in
  // memory, so loads see them for the rest of the session.
  const std::string& WriteProblem() const { return write_problem_; }

 protected:
  std::optional<SaveValue> Read(std::string_view key) override;
  void Write(std::string_view key, const SaveValue& value) override;
  std::vector<std::pair<std::string, SaveValue>> ReadAll() override;

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Db = std::unique_ptr<sqlite3, DbCloser>;
  using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

  enum class Outcome { kOpened, kDamaged, kUnavailable };
  struct Attempt {
    Outcome outcome = Outcome::kUnavailable;
    std::string reason;
    std::unique_ptr<SqliteSaveStore> store;
  };

  explicit SqliteSaveStore(std::filesystem::path file) : file_(std::move(file)) {}
  static Attempt TryOpen(const std::filesystem::path& file);

  std::filesystem::path file_;
  Db db_;  // declared before the statements: they are finalized first
  Statement select_one_;
  Statement select_all_;
  Statement upsert_;
  std::map<std::string, SaveValue, std::less<>> unwritten_;
  std::string write_problem_;
};

}  // namespace pb
