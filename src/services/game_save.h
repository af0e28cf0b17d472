#pragma once
// The save store's keys, their types and their values when missing, in one place, with the two
// rules that several screens share: appending a stage number to a list, and the day-change test.
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/clock.h"
#include "platform/save/save_store.h"

namespace pb::save_keys {

inline constexpr std::string_view kBgm = "bgm";                    // float, percent; 100 written at first start
inline constexpr std::string_view kSe = "se";                      // float, percent; follows "bgm"
inline constexpr std::string_view kLanguage = "language";          // int, -1 / 1 / 2; missing: from the device
inline constexpr std::string_view kOp = "op";                      // int 0; present once the opening was shown
inline constexpr std::string_view kTutorial = "tutorial";          // int 0; present once the tutorial was shown
inline constexpr std::string_view kClearStage = "clear_stage";     // int array; missing: empty
inline constexpr std::string_view kCoin = "coin";                  // int; missing: 0
inline constexpr std::string_view kEnding = "ending";              // int 0 reached / 1 announced
inline constexpr std::string_view kDailyCoin = "daily_coin";       // int array; missing: empty
inline constexpr std::string_view kRareDailyCoin = "rare_daily_coin";  // int array; missing: empty
inline constexpr std::string_view kDailyCheck = "daily_check";     // date text; missing: today
inline constexpr std::string_view kDailyAdBaiCoin = "daily_ad_bai_coin";              // int; missing: 0
inline constexpr std::string_view kDailyAdBaiCoinCheck = "daily_ad_bai_coin_check";  // date text; missing: today
inline constexpr std::string_view kDailyFreeMedal = "daily_free_medal";              // int; missing: 0
inline constexpr std::string_view kFreeMedalDailyCheck = "free_medal_daily_check";   // date text; missing: today
// The player's options (OptionsManager has their values); missing or out of range: the default.
inline constexpr std::string_view kOptionTextSize = "option_text_size";          // int 100 / 125 / 150
inline constexpr std::string_view kOptionMessageSpeed = "option_message_speed";  // int 0 instant .. 3 fast
inline constexpr std::string_view kOptionAutoAdvance = "option_auto_advance";    // int 0 off / 1 on
inline constexpr std::string_view kOptionSkip = "option_skip";                   // int 0 all / 1 read lines only
// "story_read_" + character + "_" + episode: the ids of the lines already shown, as text
// "1-12,15,20-22" (ascending ranges); missing or damaged: no line read.
std::string StoryReadKey(int chara, int episode);
// "purchase_story_" + character number in decimal: int, episodes unlocked; missing: 0.
std::string PurchaseStoryKey(int chara);

}  // namespace pb::save_keys

namespace pb {

// Typed reads that fall back to the value of the key table when the key is missing.
int LoadIntOr(SaveStore& store, std::string_view key, int missing);
float LoadFloatOr(SaveStore& store, std::string_view key, float missing);
std::string LoadStringOr(SaveStore& store, std::string_view key, std::string missing);
std::vector<int> LoadIntArrayOr(SaveStore& store, std::string_view key);

// Loads the list under `key` (empty if missing); if `stage` is not in it, appends it and saves the
// whole list. Returns whether it saved.
bool AppendStageNumber(SaveStore& store, std::string_view key, int stage);

// True when the day of the year of the date saved under `key` (today when missing) differs from
// today's. The year is not compared. A saved text that does not parse as a date counts as another
// day, so a damaged value resets the daily counters instead of blocking them.
bool HasDayChanged(SaveStore& store, std::string_view key, const Clock& clock);

// The current local date and time in the text form that HasDayChanged parses back.
std::string DateText(const Clock& clock);

}  // namespace pb
