#pragma once
// MemorySaveStore: a SaveStore that lives as long as the object. For tests, and the fallback when
// no save file can be used.
#include <map>

#include "platform/save/save_store.h"

namespace pb {

class MemorySaveStore : public SaveStore {
 protected:
  std::optional<SaveValue> Read(std::string_view key) override;
  bool Write(std::string_view key, const SaveValue& value) override;
  std::vector<std::pair<std::string, SaveValue>> ReadAll() override;

 private:
  std::map<std::string, SaveValue, std::less<>> values_;
};

}  // namespace pb
