#pragma once
// SqliteSaveStore: a SaveStore in one SQLite file, table save_values(key TEXT PRIMARY KEY, type,
// value). Each save is its own durable transaction (WAL, synchronous=FULL): once Save returns, the
// value survives the process being killed and is what the next load reads.
//
// Damage found later (a write or read that SQLite reports as corrupt, or a save that does not read
// back) is handled as at open: the file is moved aside, a new file is started with every value
// still known, and the player is told once. A file that cannot take writes (read-only file or
// folder, full disk) keeps serving the values it holds; changes are kept in memory, the player is
// told once, and writing is tried again on later saves.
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
    // Empty when the file opened as it was; otherwise what happened, in one line for the player.
    std::string notice;
    // SQLite's own report behind the notice, possibly several lines, for the log.
    std::string detail;
    // True when saves cannot reach a file for now and are held in memory.
    bool is_in_memory = false;
  };

  // Opens `file`, creating it and its folders if missing. A file that is not a readable store
  // (not SQLite, corrupt, an index that disagrees with its table, another table layout, a value
  // that cannot be decoded) is renamed aside to "<name>.damaged-YYYYMMDD-HHMMSS[-N]" with `now`,
  // never changed or deleted, and a new store is started. A file that can be read but not written
  // serves its values read-only; one that cannot be opened at all starts empty. In both cases
  // saves are held in memory and is_in_memory is set.
  static OpenResult Open(std::filesystem::path file,
                         const LocalDateTime& now = LocalDateTime::FromSystemNow());

  ~SqliteSaveStore() override;

  const std::filesystem::path& File() const { return file_; }
  // Why the last save that failed to reach the file failed, or empty. Such saves are still held in
  // memory, so loads see them for the rest of the session.
  const std::string& WriteProblem() const { return write_problem_; }
  bool HasUnwrittenSaves() const { return !unwritten_.empty(); }
  // Tries at once to write the saves held in memory, opening the file again if needed. True when
  // nothing is left unwritten. Saves also try this by themselves, at most once per retry interval.
  bool RetryWriting();
  void SetRetryInterval(double seconds) { retry_seconds_ = seconds; }

 protected:
  std::optional<SaveValue> Read(std::string_view key) override;
  bool Write(std::string_view key, const SaveValue& value) override;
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
    std::string detail;
  };

  using Values = std::map<std::string, SaveValue, std::less<>>;

  explicit SqliteSaveStore(std::filesystem::path file) : file_(std::move(file)) {}
  static Attempt TryOpen(const std::filesystem::path& file);
  // Takes over the connection and statements of a store opened on the same file.
  void Adopt(SqliteSaveStore&& opened);
  void CloseFile();
  // Writes one value to the open file and reads it back; empty on success, else the problem, with
  // is_damage set when the file itself is at fault.
  std::string WriteToFile(std::string_view key, const SaveValue& value, bool& is_damage);
  bool WriteUnwritten();
  // Everything the open file still yields, skipping what cannot be read.
  Values Salvage();
  // Moves the damaged file aside and starts a new one holding every value still known.
  void ReplaceDamagedFile(const std::string& reason);
  void CannotWrite(const std::string& problem);
  bool IsRetryDue() const;

  std::filesystem::path file_;
  LocalDateTime now_;
  Db db_;  // declared before the statements: they are finalized first; null while unwritable
  Statement select_one_;
  Statement select_all_;
  Statement upsert_;
  // The file's values while it cannot be written (read once at open), and saves not yet written.
  Values held_;
  Values unwritten_;
  std::string write_problem_;
  bool has_told_ = false;  // the player has been told of the current trouble
  double retry_seconds_ = 10.0;
  double last_try_ = -1e300;  // steady-clock seconds of the last attempt to reopen
};

}  // namespace pb
