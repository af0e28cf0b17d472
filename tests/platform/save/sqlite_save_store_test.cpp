/*
 * Tests what is particular to the store on disk: persistence, damaged files, files that refuse
 * writes, and sudden death of the process. Tests usually open a store on a file in a scratch
 * folder, close it by ending a scope or resetting the pointer, and reopen the file to see what
 * really reached it. Helpers go around the store, through SQLite directly or through raw bytes, to
 * build files or to inspect them. The time passed to Open is fixed, so the names given to files
 * moved aside can be predicted. Tests that change user, limits or process state do so in a forked
 * child, which reports back through its exit code or a pipe.
 */
#include "platform/save/sqlite_save_store.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/save/scratch_folder.h"

namespace pb {
namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;
using test_support::ScratchFolder;
using test_support::WriteBytes;

// Passed to Open in place of the real clock. kStamp is the same moment with each field padded with
// zeros: month 3 becomes 03, and 7:05:09 becomes 070509.
const LocalDateTime kNow{2024, 3, 10, 7, 5, 9};
constexpr const char* kStamp = "20240310-070509";

// Runs SQL on a file with SQLite directly, to build files our store would never write.
void RunSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  // The message is copied because SQLite owns the buffer and the next line frees it. The result is
  // asserted only after the connection is closed, so a failure does not leave the file open.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// A store on disk with enough values to span many pages, closed again.
void WriteRealStore(const fs::path& file) {
  // The 60 values of 800 bytes come to 48,000 bytes, more than eleven pages of 4096. The store
  // closes when opened goes out of scope at the end of the function.
  auto opened = SqliteSaveStore::Open(file, kNow);
  ASSERT_EQ(opened.notice, "");
  for (int i = 0; i < 60; ++i) {
    opened.store->SaveString("key-" + std::to_string(i), std::string(800, 'a' + i % 26));
  }
}

// What PRAGMA `check` says of the file, first line only.
std::string CheckOf(const fs::path& file, const char* check) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  std::string sql = std::string("PRAGMA ") + check, said;
  sqlite3_exec(db, sql.c_str(), [](void* out, int, char** values, char**) {
    // The callback runs once per result row, and only the first row is kept. A check that finds
    // nothing wrong gives the single row "ok".
    if (static_cast<std::string*>(out)->empty()) *static_cast<std::string*>(out) = values[0];
    return 0;
  }, &said, nullptr);
  sqlite3_close(db);
  return said;
}

// Changes one key inside the key index only (the table keeps "key-30"), keeping the index in
// order: the file still passes the quick check, but lookups through the index go wrong.
void SkewTheKeyIndex(const fs::path& file) {
  WriteRealStore(file);
  // Brings all content into the main file and leaves WAL mode, so the bytes edited below are the
  // ones a later reader gets, with no log beside them to override the edit.
  RunSql(file, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;");
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* row = nullptr;
  sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'", -1, &row,
                     nullptr);
  // Zero stands for "no index found". SQLite numbers pages from 1, so it cannot be mistaken for a
  // real root page.
  const int root = sqlite3_step(row) == SQLITE_ROW ? sqlite3_column_int(row, 0) : 0;
  sqlite3_finalize(row);
  sqlite3_close(db);
  ASSERT_GT(root, 0);
  std::string bytes = ReadBytes(file);
  // Page numbers start at 1, so root page 3 would begin at (3 - 1) * 4096 = 8192. This relies on
  // the file having pages of 4096 bytes.
  const size_t page = 4096, start = (root - 1) * page;
  // The search stays within the index's root page. The same text also occurs in the table's own
  // pages, and changing it there would be a different kind of damage.
  const size_t at = bytes.substr(start, page).find("key-30");
  ASSERT_NE(at, std::string::npos);
  // Offset 5 is the final "0", so the entry becomes "key-3/". The slash is the byte just below
  // "0", which keeps the entry between "key-3" and "key-31", and the length is unchanged, so the
  // page layout stays valid.
  bytes[start + at + 5] = '/';
  WriteBytes(file, bytes);
  // Both results are asserted to pin down the kind of damage: the quick check must miss it and
  // only the full check may find it. Otherwise the case would no longer show that opening notices
  // a mismatch between index and table.
  ASSERT_EQ(CheckOf(file, "quick_check"), "ok");
  ASSERT_NE(CheckOf(file, "integrity_check"), "ok");
}

std::vector<fs::path> Listing(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // Directory iteration has no defined order, so the names are sorted to make the result
  // predictable.
  std::sort(names.begin(), names.end());
  return names;
}

class SqliteSaveStoreTest : public ::testing::Test {
 protected:
  fs::path File() const { return folder_.Path() / "save.db"; }

  // Protected rather than private so that the test bodies, which GoogleTest turns into derived
  // classes, can use the folder directly.
  ScratchFolder folder_;
};

TEST_F(SqliteSaveStoreTest, AReopenedFileHoldsEverySave) {
  {
    auto opened = SqliteSaveStore::Open(File(), kNow);
    ASSERT_EQ(opened.notice, "");
    opened.store->SaveInt("coins", 120);
    opened.store->SaveFloat("volume", 0.75f);
    opened.store->SaveString("name", "Ada");
    opened.store->SaveIntArray("cleared", {1, 2, 5});
    // Overwrites the 120 saved above, so the reopened file has to hold the latest value and not
    // the first.
    opened.store->SaveInt("coins", 130);
  }
  auto reopened = SqliteSaveStore::Open(File(), kNow);
  EXPECT_EQ(reopened.notice, "");
  EXPECT_FALSE(reopened.is_in_memory);
  EXPECT_EQ(reopened.store->LoadInt("coins"), 130);
  EXPECT_EQ(reopened.store->LoadFloat("volume"), 0.75f);
  EXPECT_EQ(reopened.store->LoadString("name"), "Ada");
  EXPECT_EQ(reopened.store->LoadIntArray("cleared"), (std::vector<int>{1, 2, 5}));
}

TEST_F(SqliteSaveStoreTest, ASaveIsVisibleToAnotherConnectionAtOnce) {
  auto writer = SqliteSaveStore::Open(File(), kNow);
  writer.store->SaveInt("stage", 4);
  auto reader = SqliteSaveStore::Open(File(), kNow);
  EXPECT_EQ(reader.notice, "");
  // The first load matters: a reader that kept 4 in a cache of its own would fail the check for 5
  // below.
  EXPECT_EQ(reader.store->LoadInt("stage"), 4);
  writer.store->SaveInt("stage", 5);
  EXPECT_EQ(reader.store->LoadInt("stage"), 5);
}

// How many times another connection has committed to the file, as SQLite counts them.
int CommitsSeenBy(sqlite3* watcher) {
  sqlite3_stmt* statement = nullptr;
  // data_version changes on a connection only when a different connection has committed. Values
  // are therefore comparable only when read through the same watcher, which must not write itself.
  sqlite3_prepare_v2(watcher, "PRAGMA data_version", -1, &statement, nullptr);
  const int version = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
  sqlite3_finalize(statement);
  return version;
}

TEST_F(SqliteSaveStoreTest, SavingTheValueTheFileHoldsMakesNoCommit) {
  auto opened = SqliteSaveStore::Open(File(), kNow);
  opened.store->SaveString("daily", "2024-03-10");
  // NaN is included because it is unequal to itself: a store that compared floats with == would
  // see a change each time and commit again.
  opened.store->SaveFloat("lost", std::nanf(""));
  sqlite3* watcher = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &watcher), SQLITE_OK);
  // Taken after the first two saves, so only the repeated saves below can move it.
  const int before = CommitsSeenBy(watcher);
  opened.store->SaveString("daily", "2024-03-10");
  opened.store->SaveFloat("lost", std::nanf(""));
  EXPECT_EQ(CommitsSeenBy(watcher), before);
  opened.store->SaveString("daily", "2024-03-11");
  // Shows that the watcher does notice a real change; without this, the equality above could pass
  // with a watcher that sees nothing.
  EXPECT_NE(CommitsSeenBy(watcher), before);
  // An int and a float of the same number are different values.
  opened.store->SaveInt("level", 3);
  // The numbers compare equal, so a check for unchanged values that ignored the type would skip
  // this save and leave an int in the file.
  opened.store->SaveFloat("level", 3.0f);
  sqlite3_close(watcher);
  auto reopened = SqliteSaveStore::Open(File(), kNow);
  EXPECT_EQ(reopened.store->LoadString("daily"), "2024-03-11");
  EXPECT_EQ(reopened.store->LoadFloat("level"), 3.0f);
}

TEST_F(SqliteSaveStoreTest, SqlInKeysAndValuesIsStoredAsText) {
  const std::string attack = "x'); DROP TABLE save_values; --";
  // If this ran as SQL, it would set every value to 0, which the check that "coins" is still 99
  // would reveal.
  const std::string quoted = "'; UPDATE save_values SET value = 0; SELECT '";
  {
    auto opened = SqliteSaveStore::Open(File(), kNow);
    opened.store->SaveInt("coins", 99);
    opened.store->SaveString(attack, attack);
    opened.store->SaveString(quoted, quoted);
  }
  auto reopened = SqliteSaveStore::Open(File(), kNow);
  EXPECT_EQ(reopened.notice, "");
  EXPECT_EQ(reopened.store->LoadInt("coins"), 99);
  EXPECT_EQ(reopened.store->LoadString(attack), attack);
  EXPECT_EQ(reopened.store->LoadString(quoted), quoted);
  EXPECT_EQ(reopened.store->All().size(), 3u);
}

TEST_F(SqliteSaveStoreTest, MissingFoldersAreCreated) {
  const fs::path nested = folder_.Path() / "a" / "b" / "save.db";
  auto opened = SqliteSaveStore::Open(nested, kNow);
  EXPECT_EQ(opened.notice, "");
  opened.store->SaveInt("x", 1);
  EXPECT_TRUE(fs::is_regular_file(nested));
}

TEST_F(SqliteSaveStoreTest, AnUnusableLocationFallsBackToMemoryAndSaysSo) {
  // A plain file stands where a folder is needed, so the path below can be neither created nor
  // opened, even by root.
  WriteBytes(folder_.Path() / "not-a-folder", "plain file");
  const fs::path file = folder_.Path() / "not-a-folder" / "save.db";
  auto opened = SqliteSaveStore::Open(file, kNow);
  ASSERT_NE(opened.store, nullptr);
  EXPECT_TRUE(opened.is_in_memory);
  EXPECT_NE(opened.notice.find(file.string()), std::string::npos) << opened.notice;
  EXPECT_NE(opened.notice.find("memory"), std::string::npos) << opened.notice;
  opened.store->SaveInt("coins", 5);
  EXPECT_EQ(opened.store->LoadInt("coins"), 5);
  // The fallback must leave whatever blocks the path alone.
  EXPECT_EQ(ReadBytes(folder_.Path() / "not-a-folder"), "plain file");
}

TEST_F(SqliteSaveStoreTest, AFolderInPlaceOfTheFileFallsBackToMemory) {
  fs::create_directory(File());
  auto opened = SqliteSaveStore::Open(File(), kNow);
  EXPECT_TRUE(opened.is_in_memory);
  EXPECT_NE(opened.notice, "");
  // The folder has to stay where it is rather than be removed or replaced by a new database.
  EXPECT_TRUE(fs::is_directory(File()));
}

// One way to produce a damaged file: make writes it at the given path, and reason_part ties the
// notice to that particular damage, so a case cannot pass on a general message.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path& file)> make;
  const char* reason_part;  // found in the notice
};

// The parameter comes from WithParamInterface because TestWithParam would bring in a second
// ::testing::Test base beside the one inherited from SqliteSaveStoreTest.
class DamagedSaveFileTest : public SqliteSaveStoreTest,
                            public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedSaveFileTest, IsMovedAsideUntouchedAndAFreshStoreStarts) {
  GetParam().make(File());
  // A failed ASSERT inside make returns only from the helper it is in, so the test has to stop
  // here itself.
  if (HasFatalFailure()) return;
  // Read before Open, because afterwards this path holds the fresh store.
  const std::string original = ReadBytes(File());
  ASSERT_FALSE(original.empty());

  auto opened = SqliteSaveStore::Open(File(), kNow);
  // For File() named save.db this gives save.db.damaged-20240310-070509 in the same folder.
  const fs::path aside = File().string() + ".damaged-" + kStamp;

  EXPECT_FALSE(opened.is_in_memory) << opened.notice;
  EXPECT_NE(opened.notice.find(File().string()), std::string::npos) << opened.notice;
  EXPECT_NE(opened.notice.find(aside.string()), std::string::npos) << opened.notice;
  EXPECT_NE(opened.notice.find(GetParam().reason_part), std::string::npos) << opened.notice;
  EXPECT_EQ(ReadBytes(aside), original);
  EXPECT_TRUE(opened.store->All().empty());
  EXPECT_EQ(opened.store->LoadInt("key-1").value_or(-1), -1);

  opened.store->SaveInt("coins", 3);
  // Closes the fresh store so that the next Open reads what it left on disk.
  opened.store.reset();
  auto reopened = SqliteSaveStore::Open(File(), kNow);
  // The damage is reported once. The replacement is a sound file, and the next start must be
  // silent and leave the file set aside as it was.
  EXPECT_EQ(reopened.notice, "");
  EXPECT_EQ(reopened.store->LoadInt("coins"), 3);
  EXPECT_EQ(ReadBytes(aside), original);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSaveFileTest,
    ::testing::Values(
        DamageCase{"Garbage",
                   [](const fs::path& file) {
                     std::string bytes = "this is no database\n";
                     // Fixed filler keeps the case repeatable. The values begin 0, 131, 11 (262 %
                     // 251) and stay between 0 and 250, so the file has many different bytes,
                     // including zeros.
                     for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 131 % 251);
                     WriteBytes(file, bytes);
                   },
                   "not a database"},
        DamageCase{"TruncatedToHalf",
                   [](const fs::path& file) {
                     WriteRealStore(file);
                     const std::string bytes = ReadBytes(file);
                     // The SQLite header at the start survives, so the file is still recognised as
                     // a database, but pages it refers to are gone.
                     WriteBytes(file, bytes.substr(0, bytes.size() / 2));
                   },
                   "malformed"},
        DamageCase{"TruncatedInsideTheFirstPage",
                   [](const fs::path& file) {
                     WriteRealStore(file);
                     // 1000 bytes keep the file header but not the whole first page, so even the
                     // schema stored on that page cannot be relied on.
                     WriteBytes(file, ReadBytes(file).substr(0, 1000));
                   },
                   "malformed"},
        DamageCase{"OtherTables",
                   [](const fs::path& file) {
                     // A sound SQLite file that belongs to something else. It too is moved aside,
                     // and the notice names the table found.
                     RunSql(file, "CREATE TABLE scores (id INTEGER, points INTEGER);"
                                  "INSERT INTO scores VALUES (1, 100);");
                   },
                   "other tables (scores)"},
        DamageCase{"OtherColumns",
                   [](const fs::path& file) {
                     // The table name matches but the columns do not, so looking for the table
                     // alone would not be enough to accept the file.
                     RunSql(file, "CREATE TABLE save_values (key TEXT PRIMARY KEY, data BLOB);"
                                  "INSERT INTO save_values VALUES ('coins', x'01');");
                   },
                   "columns (key, data)"},
        DamageCase{"ArrayThatIsNotJson",
                   [](const fs::path& file) {
                     WriteRealStore(file);
                     // The closing bracket is missing. The 60 good rows written first do not save
                     // the file: one unreadable row makes the whole of it count as damaged.
                     RunSql(file, "INSERT INTO save_values VALUES ('bad', 'int_array', '[1, 2');");
                   },
                   "'bad'"},
        DamageCase{"ArrayOfNonIntegers",
                   [](const fs::path& file) {
                     WriteRealStore(file);
                     // This is valid JSON, so parsing alone accepts it. The element 2.5 is what
                     // must be refused rather than rounded to an int.
                     RunSql(file,
                            "INSERT INTO save_values VALUES ('bad', 'int_array', '[1, 2.5]');");
                   },
                   "2.5"},
        DamageCase{"IntBeyondRange",
                   [](const fs::path& file) {
                     WriteRealStore(file);
                     // 4294967296 is 2 to the power 32. It fits SQLite's 64-bit integers, but
                     // cutting it down to 32 bits would quietly give 0.
                     RunSql(file, "INSERT INTO save_values VALUES ('big', 'int', 4294967296);");
                   },
                   "4294967296"},
        DamageCase{"UnknownType",
                   [](const fs::path& file) {
                     WriteRealStore(file);
                     RunSql(file, "INSERT INTO save_values VALUES ('odd', 'date', 'today');");
                   },
                   "unknown type 'date'"},
        DamageCase{"IndexDisagreesWithTable", SkewTheKeyIndex, "corrupt"},
        DamageCase{"IntStoredAsText",
                   [](const fs::path& file) {
                     WriteRealStore(file);
                     // SQLite accepts this text in a row labelled 'int', so the stored type of the
                     // value has to be compared with the label. Reading it as a number would give
                     // 0.
                     RunSql(file, "INSERT INTO save_values VALUES ('coins', 'int', 'ten');");
                   },
                   "'coins'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteSaveStoreTest, TheNoticeIsOneLineAndTheCheckDetailGoesToTheLog) {
  SkewTheKeyIndex(File());
  if (HasFatalFailure()) return;
  auto opened = SqliteSaveStore::Open(File(), kNow);
  // SQLite's checks can return several lines of findings; they belong in detail, while the notice
  // stays a single line.
  EXPECT_EQ(opened.notice.find('\n'), std::string::npos) << opened.notice;
  EXPECT_NE(opened.detail.find("index"), std::string::npos) << opened.detail;
}

// Ways a file can refuse writes while its values stay readable. `refuse` runs before the store
// opens (with a file holding "coins" 7), `allow` undoes it; both run as a user without root's
// power over permissions.
struct UnwritableCase {
  const char* name;
  // True if refuse runs before Open, so the store starts out unable to write. False if it runs on
  // a store that is already open, so that the first save is what fails.
  bool is_refused_at_open;
  std::function<void(const fs::path& folder, const fs::path& file)> refuse;
  std::function<void(const fs::path& folder, const fs::path& file)> allow;
};

// Takes its parameter through WithParamInterface for the same reason as the fixture for damaged
// files: the base is already a ::testing::Test.
class UnwritableSaveFileTest : public SqliteSaveStoreTest,
                               public ::testing::WithParamInterface<UnwritableCase> {};

// Runs `body` in a child process as an ordinary user; fails the test if the child fails.
void AsOrdinaryUser(const fs::path& folder, const std::function<void()>& body) {
  // Giving up root and lowering the file size limit would affect every later test in this process,
  // so both happen in a child that is thrown away.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Root is not bound by permission bits, so a read-only file would not refuse it. A user who is
    // not root already meets the conditions and skips this step.
    if (geteuid() == 0) {
      const uid_t nobody = 65534;
      // Ownership is handed over while the process is still root; afterwards the ordinary user
      // must be able to change the permissions of the folder and its files.
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (chown(entry.path().c_str(), nobody, nobody) != 0) _exit(5);
      }
      // The group is changed before the user, because once setuid has dropped root the process may
      // no longer change its group.
      if (chown(folder.c_str(), nobody, nobody) != 0 || setgid(nobody) != 0 ||
          setuid(nobody) != 0) {
        _exit(5);
      }
    }
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. When it
    // is ignored, the write returns an error instead, as it would on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    body();
    // Failures recorded in the child are unknown to the parent, so they travel as the exit code.
    // _exit also skips destructors, which leaves removing the scratch folder to the parent.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A crash in the body shows up here as death by a signal. WEXITSTATUS below has a meaning only
  // after a normal exit.
  ASSERT_TRUE(WIFEXITED(status)) << "the child died with status " << status;
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the child failed (5: it could not become an ordinary user)";
}

TEST_P(UnwritableSaveFileTest, PlaysOnWithTheFilesValuesSaysSoOnceAndWritesWhenItCan) {
  const UnwritableCase& c = GetParam();
  {
    // The seed value is written and the store closed before the fork, since a SQLite connection
    // must not be carried into a child process.
    auto opened = SqliteSaveStore::Open(File(), kNow);
    opened.store->SaveInt("coins", 7);
  }
  AsOrdinaryUser(folder_.Path(), [&] {
    if (c.is_refused_at_open) c.refuse(folder_.Path(), File());
    auto opened = SqliteSaveStore::Open(File(), kNow);
    // Even when is_in_memory is true, the result here has to be a SqliteSaveStore, because it
    // keeps the file's values and can return to writing. SetOnNotice and RetryWriting are reached
    // through that type.
    auto* store = dynamic_cast<SqliteSaveStore*>(opened.store.get());
    ASSERT_NE(store, nullptr);
    std::vector<std::string> notices;
    std::vector<std::string> acknowledged;
    store->SetOnNotice([&](const std::string& notice) { notices.push_back(notice); });
    store->SetOnSave([&](const std::string& key, const SaveValue&) { acknowledged.push_back(key); });
    // A very long interval keeps timed retries out of the test, so the explicit RetryWriting call
    // below is what brings the saves to the file.
    store->SetRetryInterval(1e9);
    if (!c.is_refused_at_open) c.refuse(folder_.Path(), File());
    if (c.is_refused_at_open) {
      EXPECT_TRUE(opened.is_in_memory);
      EXPECT_NE(opened.notice.find("cannot be saved"), std::string::npos) << opened.notice;
    }
    // Checked before any save, so the 7 can only have come from the file that now refuses writes.
    EXPECT_EQ(store->LoadInt("coins"), 7);

    store->SaveInt("coins", 8);
    store->SaveInt("stage", 3);
    EXPECT_EQ(store->LoadInt("coins"), 8);
    EXPECT_EQ(store->LoadInt("stage"), 3);
    EXPECT_EQ(store->All().size(), 2u);
    EXPECT_TRUE(acknowledged.empty()) << "a save that did not reach the file was acknowledged";
    // When writing is refused at open, Open's own notice has already told the player, so the
    // callback stays silent. Otherwise the first failed save reports it and the second adds
    // nothing.
    EXPECT_EQ(notices.size(), c.is_refused_at_open ? 0u : 1u) << "the player is told once";

    c.allow(folder_.Path(), File());
    EXPECT_TRUE(store->RetryWriting()) << store->WriteProblem();
    EXPECT_FALSE(store->HasUnwrittenSaves());
    store->SaveInt("stage", 4);
    // Only the save made after recovery is acknowledged. The earlier saves of "coins" and "stage"
    // reached the file through the retry, but the observer is not called for them.
    EXPECT_EQ(acknowledged, std::vector<std::string>{"stage"});
    // Closed first, so that the values checked below come from the file and not from this store's
    // memory.
    opened.store.reset();

    auto reopened = SqliteSaveStore::Open(File(), kNow);
    EXPECT_EQ(reopened.notice, "");
    EXPECT_EQ(reopened.store->LoadInt("coins"), 8);
    EXPECT_EQ(reopened.store->LoadInt("stage"), 4);
  });
}

void SetFileSizeLimit(rlim_t bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit changes, and it is capped at the hard limit, which an ordinary user cannot
  // exceed. Leaving the hard limit alone is what lets the same process raise the soft one again;
  // RLIM_INFINITY then means as high as allowed.
  limit.rlim_cur = std::min(bytes, limit.rlim_max);
  setrlimit(RLIMIT_FSIZE, &limit);
}

// The first two cases use permission bits and are in force before Open. In a read-only folder the
// file itself stays writable, but SQLite cannot create its journal or log files beside it. The
// size limit of 1 byte is applied after Open, so there it is the saves that fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableSaveFileTest,
    ::testing::Values(
        UnwritableCase{"ReadOnlyFile", true,
                       [](const fs::path&, const fs::path& file) { chmod(file.c_str(), 0444); },
                       [](const fs::path&, const fs::path& file) { chmod(file.c_str(), 0644); }},
        UnwritableCase{
            "ReadOnlyFolder", true,
            [](const fs::path& folder, const fs::path&) { chmod(folder.c_str(), 0555); },
            [](const fs::path& folder, const fs::path&) { chmod(folder.c_str(), 0755); }},
        UnwritableCase{"FullDisk", false,
                       [](const fs::path&, const fs::path&) { SetFileSizeLimit(1); },
                       [](const fs::path&, const fs::path&) { SetFileSizeLimit(RLIM_INFINITY); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteSaveStoreTest, ASecondDamagedFileInTheSameSecondGetsACounter) {
  WriteBytes(File(), "garbage one, long enough to be looked at as a database header......");
  // The returned store is dropped at once, which closes it, so the next line can overwrite the
  // fresh file with new garbage.
  SqliteSaveStore::Open(File(), kNow);
  WriteBytes(File(), "garbage two, long enough to be looked at as a database header......");
  auto opened = SqliteSaveStore::Open(File(), kNow);

  const std::string base = File().string() + ".damaged-" + kStamp;
  // Both calls pass kNow, so the plain name is already taken by the first file. The second gets
  // "-2" instead of overwriting it.
  EXPECT_NE(opened.notice.find(base + "-2"), std::string::npos) << opened.notice;
  // Comparing the first 11 bytes, the length of "garbage one", shows that each file kept its own
  // content.
  EXPECT_EQ(ReadBytes(base).substr(0, 11), "garbage one");
  EXPECT_EQ(ReadBytes(base + "-2").substr(0, 11), "garbage two");
}

TEST_F(SqliteSaveStoreTest, AnEmptyFileIsANewStoreNotDamage) {
  WriteBytes(File(), "");
  auto opened = SqliteSaveStore::Open(File(), kNow);
  EXPECT_EQ(opened.notice, "");
  // SQLite may leave files such as a log beside the database. Their names extend "save.db", so in
  // sorted order the database itself comes first.
  EXPECT_EQ(Listing(folder_.Path()).front(), "save.db");
  for (const auto& name : Listing(folder_.Path())) {
    EXPECT_EQ(name.string().find("damaged"), std::string::npos) << name;
  }
}

// Every save acknowledged before the process dies is in the file. The child reports each save
// that returned through a pipe; the parent kills it mid-run with SIGKILL (no destructors, no
// close, no checkpoint) and reopens the file.
TEST_F(SqliteSaveStoreTest, EverySaveAcknowledgedBeforeSigkillSurvives) {
  // Far more saves than the child can finish before it is killed, so the signal arrives while it
  // is still saving.
  constexpr int kSaves = 1000000;
  constexpr int kAcksBeforeKill = 40;
  int ack_pipe[2];
  ASSERT_EQ(pipe(ack_pipe), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child only writes, so it closes its copy of the read end.
    close(ack_pipe[0]);
    auto opened = SqliteSaveStore::Open(File(), kNow);
    // A child that could not get a clean store on disk leaves with its own code, and the parent
    // then reports an end that was not SIGKILL.
    if (opened.is_in_memory || !opened.notice.empty()) _exit(3);
    for (int i = 0; i < kSaves; ++i) {
      // The order matters to the checks below: "last" is saved first, then the key, then the
      // number is reported. An acknowledged i therefore means that both saves returned.
      opened.store->SaveInt("last", i);
      opened.store->SaveString("key-" + std::to_string(i), "value " + std::to_string(i));
      if (write(ack_pipe[1], &i, sizeof i) != sizeof i) _exit(4);
    }
    // Keeps the child alive if it ever runs out of saves, so it can end only through the signal.
    for (;;) pause();
  }
  // The pipe reports its end only when every write end is closed. If the parent kept this one
  // open, the loop that drains the pipe after the kill would wait forever.
  close(ack_pipe[1]);

  int last_acked = -1;
  auto read_ack = [&]() {
    int value = 0;
    size_t got = 0;
    while (got < sizeof value) {
      // A read may return fewer bytes than asked for, so the number is assembled piece by piece,
      // continuing at offset got.
      const ssize_t n = read(ack_pipe[0], reinterpret_cast<char*>(&value) + got, sizeof value - got);
      if (n < 0 && errno == EINTR) continue;
      // Zero means the pipe has ended and a negative result is an error. last_acked keeps the last
      // complete number in both cases.
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    last_acked = value;
    return true;
  };
  // Numbers start at 0, so last_acked + 1 is the count of acknowledgements: the loop stops at 39,
  // after 40 of them, or earlier if the child ends.
  while (last_acked + 1 < kAcksBeforeKill && read_ack()) {
  }
  kill(child, SIGKILL);
  while (read_ack()) {  // acks already in the pipe when the child died count too
  }
  close(ack_pipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Proves that the child was really cut off by the kill rather than leaving through one of its
  // own exits.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child ended on its own with status " << status;
  ASSERT_GE(last_acked + 1, kAcksBeforeKill);

  auto reopened = SqliteSaveStore::Open(File(), kNow);
  ASSERT_EQ(reopened.notice, "");
  const auto last = reopened.store->LoadInt("last");
  ASSERT_TRUE(last.has_value());
  // If 57 was the last number acknowledged, "last" is 57, or 58 when the child had begun the next
  // round but not yet reported it.
  EXPECT_GE(*last, last_acked);
  EXPECT_LE(*last, last_acked + 1);  // the save in flight at the kill may or may not have landed
  // Stops at last_acked: a key from the round that was cut off carries no promise, so it is not
  // checked.
  for (int i = 0; i <= last_acked; ++i) {
    ASSERT_EQ(reopened.store->LoadString("key-" + std::to_string(i)), "value " + std::to_string(i))
        << "acknowledged save " << i << " of " << last_acked << " is missing";
  }
}

}  // namespace
}  // namespace pb
