/*
 * Backs the save interface with one ordered map, searched by string_view without building a
 * string.
 */
#include "platform/save/memory_save_store.h"

namespace pb {

std::optional<SaveValue> MemorySaveStore::Read(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool MemorySaveStore::Write(std::string_view key, const SaveValue& value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
  // The map counts as the medium, so Save goes on to its observer.
  return true;
}

std::vector<std::pair<std::string, SaveValue>> MemorySaveStore::ReadAll() {
  return {values_.begin(), values_.end()};
}

}  // namespace pb
