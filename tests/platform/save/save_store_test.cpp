// The SaveStore contract, run against every implementation.
#include "platform/save/save_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/save/memory_save_store.h"
#include "platform/save/sqlite_save_store.h"
#include "platform/save/scratch_folder.h"

namespace pb {
namespace {

using test_support::ScratchFolder;

// These values select which store the fixture builds, and the suite's name generator at the end
// turns them into test name suffixes.
enum class StoreKind { kMemory, kSqlite };

// GoogleTest constructs a new fixture for each test and parameter, so every test body starts with
// an empty store and keys can be reused between tests without interfering.
class SaveStoreContractTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    if (GetParam() == StoreKind::kMemory) {
      store_ = std::make_unique<MemorySaveStore>();
      return;
    }
    auto opened = SqliteSaveStore::Open(folder_.Path() / "save.db");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so Store() is not dereferenced
    // while store_ is still null.
    ASSERT_EQ(opened.notice, "");
    // Open can fall back to a store in memory. Without this check the SQLite half of the suite
    // could pass without touching a file.
    ASSERT_FALSE(opened.is_in_memory);
    store_ = std::move(opened.store);
  }

  SaveStore& Store() { return *store_; }

 private:
  // Declared before store_ so that it is destroyed after it: the database is closed before its
  // folder is removed.
  ScratchFolder folder_;
  std::unique_ptr<SaveStore> store_;
};

TEST_P(SaveStoreContractTest, EachTypeReadsBackExactlyWhatWasSaved) {
  // The length is given because a plain literal would end at the NUL. It counts 6 bytes for
  // "before", 1 for the NUL and 5 for "after", 12 in total.
  const std::string with_nul("before\0after", 12);
  Store().SaveInt("int.min", INT_MIN);
  Store().SaveInt("int.max", INT_MAX);
  Store().SaveFloat("float.fraction", 0.1f);
  Store().SaveFloat("float.negative", -1234.5f);
  Store().SaveFloat("float.infinite", std::numeric_limits<float>::infinity());
  // The smallest positive float is lost by a store that rounds to a few decimals or flushes
  // denormals to zero.
  Store().SaveFloat("float.tiny", std::numeric_limits<float>::denorm_min());
  Store().SaveString("string.empty", "");
  Store().SaveString("string.nul", with_nul);
  Store().SaveString("string.unicode", "日本語 한국어 🎲");
  Store().SaveIntArray("array.empty", {});
  Store().SaveIntArray("array.extremes", {INT_MIN, -1, 0, 1, INT_MAX});

  EXPECT_EQ(Store().LoadInt("int.min"), INT_MIN);
  EXPECT_EQ(Store().LoadInt("int.max"), INT_MAX);
  EXPECT_EQ(Store().LoadFloat("float.fraction"), 0.1f);
  EXPECT_EQ(Store().LoadFloat("float.negative"), -1234.5f);
  EXPECT_EQ(Store().LoadFloat("float.infinite"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(Store().LoadFloat("float.tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(Store().LoadString("string.empty"), "");
  EXPECT_EQ(Store().LoadString("string.nul"), with_nul);
  EXPECT_EQ(Store().LoadString("string.unicode"), "日本語 한국어 🎲");
  // The load returns an optional, so this passes only for a present, empty array. A missing key
  // would give nullopt and fail.
  EXPECT_EQ(Store().LoadIntArray("array.empty"), std::vector<int>{});
  EXPECT_EQ(Store().LoadIntArray("array.extremes"), (std::vector<int>{INT_MIN, -1, 0, 1, INT_MAX}));
}

TEST_P(SaveStoreContractTest, NotANumberStaysNotANumber) {
  Store().SaveFloat("nan", std::numeric_limits<float>::quiet_NaN());
  auto loaded = Store().LoadFloat("nan");
  // NaN is unequal even to itself, so EXPECT_EQ cannot be used here. Presence is asserted first
  // because the next line dereferences the optional.
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(std::isnan(*loaded));
}

TEST_P(SaveStoreContractTest, AMissingKeyIsAbsentUntilSaved) {
  EXPECT_FALSE(Store().HasKey("stage"));
  EXPECT_EQ(Store().LoadInt("stage"), std::nullopt);
  EXPECT_EQ(Store().LoadString("stage"), std::nullopt);
  // Zero is saved on purpose: a key counts as present because it was saved, not because its value
  // is nonzero.
  Store().SaveInt("stage", 0);
  EXPECT_TRUE(Store().HasKey("stage"));
  // Keys are matched exactly, with no case folding and no trimming of trailing spaces.
  EXPECT_FALSE(Store().HasKey("Stage"));
  EXPECT_FALSE(Store().HasKey("stage "));
}

TEST_P(SaveStoreContractTest, LoadingAsAnotherTypeGivesNothing) {
  Store().SaveInt("n", 3);
  Store().SaveString("s", "3");
  // There is no conversion between types, even where one would be exact: the int 3 is neither 3.0f
  // nor "3", and the string "3" is not an int.
  EXPECT_EQ(Store().LoadFloat("n"), std::nullopt);
  EXPECT_EQ(Store().LoadString("n"), std::nullopt);
  EXPECT_EQ(Store().LoadIntArray("n"), std::nullopt);
  EXPECT_EQ(Store().LoadInt("s"), std::nullopt);
}

TEST_P(SaveStoreContractTest, ASaveReplacesTheValueWhateverItsType) {
  Store().SaveInt("slot", 7);
  Store().SaveString("slot", "seven");
  EXPECT_EQ(Store().LoadInt("slot"), std::nullopt);
  EXPECT_EQ(Store().LoadString("slot"), "seven");
  Store().SaveIntArray("slot", {7, 7});
  Store().SaveFloat("slot", 7.5f);
  EXPECT_EQ(Store().LoadIntArray("slot"), std::nullopt);
  EXPECT_EQ(Store().LoadFloat("slot"), 7.5f);
  // Four saves of four types went to one key. A store that kept values apart by type would list
  // more than one entry here.
  EXPECT_EQ(Store().All().size(), 1u);
}

TEST_P(SaveStoreContractTest, KeysWithQuotesSemicolonsAndUnicodeAreKeysLikeAnyOther) {
  const std::vector<std::string> keys = {
      "",
      "'",
      "\"",
      "it's; a \"key\"",
      "x'); DROP TABLE save_values; --",
      "%_*?\\",
      "ステージ.クリア",
      "🎲",
  };
  // Each key gets its own index as its value, so two keys that were confused with each other would
  // show up as a wrong number below.
  for (size_t i = 0; i < keys.size(); ++i) Store().SaveInt(keys[i], static_cast<int>(i));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(Store().LoadInt(keys[i]), static_cast<int>(i)) << "key [" << keys[i] << "]";
  }
  // The size check catches extra entries and merged keys. The empty string counts as a key of its
  // own.
  EXPECT_EQ(Store().All().size(), keys.size());
}

TEST_P(SaveStoreContractTest, AllListsEveryKeySortedByteWise) {
  // The keys are saved in an order that differs from the expected one. Byte-wise, "B" (0x42)
  // precedes "a" (0x61) and "b" (0x62), whereas an order that ignores case would put "a" first.
  Store().SaveInt("b", 2);
  Store().SaveString("a", "one");
  Store().SaveIntArray("B", {3});
  Store().SaveFloat("é", 4.0f);  // UTF-8 bytes above every ASCII letter
  const auto all = Store().All();
  ASSERT_EQ(all.size(), 4u);
  // The extra parentheses keep the commas in the template arguments and braces from being read as
  // macro argument separators.
  EXPECT_EQ(all[0], (std::pair<std::string, SaveValue>("B", std::vector<int>{3})));
  EXPECT_EQ(all[1], (std::pair<std::string, SaveValue>("a", std::string("one"))));
  EXPECT_EQ(all[2], (std::pair<std::string, SaveValue>("b", 2)));
  EXPECT_EQ(all[3], (std::pair<std::string, SaveValue>("é", 4.0f)));
}

TEST_P(SaveStoreContractTest, TheObserverSeesEachSaveAfterItIsWritten) {
  std::vector<std::pair<std::string, SaveValue>> seen;
  std::optional<int> loaded_inside;
  Store().SetOnSave([&](const std::string& key, const SaveValue& value) {
    seen.emplace_back(key, value);
    // The observer calls back into the store, so an implementation must allow a load while it is
    // still inside a save.
    loaded_inside = Store().LoadInt("coins");
  });
  Store().SaveInt("coins", 10);
  Store().SaveIntArray("cleared", {1, 2});
  EXPECT_EQ(loaded_inside, 10);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<std::string, SaveValue>("coins", 10)));
  EXPECT_EQ(seen[1], (std::pair<std::string, SaveValue>("cleared", std::vector<int>{1, 2})));

  // A null observer switches notification off. The save that follows must still be stored, though
  // seen keeps its two entries.
  Store().SetOnSave(nullptr);
  Store().SaveInt("coins", 11);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(Store().LoadInt("coins"), 11);
}

INSTANTIATE_TEST_SUITE_P(Stores, SaveStoreContractTest,
                         ::testing::Values(StoreKind::kMemory, StoreKind::kSqlite),
                         [](const auto& info) {
                           return info.param == StoreKind::kMemory ? "Memory" : "Sqlite";
                         });

}  // namespace
}  // namespace pb
