/*
 * Reads and writes saved progress through typed helpers in which a missing key and a value that
 * cannot be read both end as the fallback. The list append builds on those reads, while the day
 * test does its own, because there a missing date and an unreadable one give opposite answers.
 */
#include "services/game_save.h"

#include <algorithm>

namespace pb {

std::string save_keys::StoryReadKey(int chara, int episode) {
  return "story_read_" + std::to_string(chara) + "_" + std::to_string(episode);
}

std::string save_keys::PurchaseStoryKey(int chara) { return "purchase_story_" + std::to_string(chara); }

int LoadIntOr(SaveStore& store, std::string_view key, int missing) {
  return store.HasKey(key) ? store.LoadInt(key).value_or(missing) : missing;
}

float LoadFloatOr(SaveStore& store, std::string_view key, float missing) {
  return store.HasKey(key) ? store.LoadFloat(key).value_or(missing) : missing;
}

std::string LoadStringOr(SaveStore& store, std::string_view key, std::string missing) {
  return store.HasKey(key) ? store.LoadString(key).value_or(std::move(missing)) : missing;
}

std::vector<int> LoadIntArrayOr(SaveStore& store, std::string_view key) {
  return store.HasKey(key) ? store.LoadIntArray(key).value_or(std::vector<int>{}) : std::vector<int>{};
}

bool AppendStageNumber(SaveStore& store, std::string_view key, int stage) {
  std::vector<int> list = LoadIntArrayOr(store, key);
  // A repeat leaves the store untouched: with 3 and 5 saved, adding 5 returns false, while adding
  // 7 saves 3, 5, 7.
  if (std::find(list.begin(), list.end(), stage) != list.end()) return false;
  list.push_back(stage);
  store.SaveIntArray(key, std::move(list));
  return true;
}

bool HasDayChanged(SaveStore& store, std::string_view key, const Clock& clock) {
  LocalDateTime now = clock.Now();
  if (!store.HasKey(key)) return false;  // missing means today
  auto text = store.LoadString(key);
  auto saved = text ? LocalDateTime::Parse(*text) : std::nullopt;
  if (!saved) return true;
  // 31 January is day 31 and 1 February is day 32, so this gives true; two times on the same date
  // give false.
  return saved->DayOfYear() != now.DayOfYear();
}

std::string DateText(const Clock& clock) { return clock.Now().ToText(); }

}  // namespace pb
