#pragma once
// SaveStore: the player's progress as typed values under string keys. Every save is visible to the
// next load at once. Loads never fail loudly: a missing key, or a key stored as another type, reads
// as nullopt and the caller uses its default.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pb {

using SaveValue = std::variant<int, float, std::string, std::vector<int>>;

class SaveStore {
 public:
  using OnSave = std::function<void(const std::string& key, const SaveValue& value)>;

  SaveStore() = default;
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;
  virtual ~SaveStore();

  bool HasKey(std::string_view key);
  std::optional<int> LoadInt(std::string_view key);
  std::optional<float> LoadFloat(std::string_view key);
  std::optional<std::string> LoadString(std::string_view key);
  std::optional<std::vector<int>> LoadIntArray(std::string_view key);
  std::optional<SaveValue> Load(std::string_view key) { return Read(key); }

  // A save replaces whatever the key held, whatever its type.
  void SaveInt(std::string_view key, int value) { Save(key, SaveValue(value)); }
  void SaveFloat(std::string_view key, float value) { Save(key, SaveValue(value)); }
  void SaveString(std::string_view key, std::string value) { Save(key, SaveValue(std::move(value))); }
  void SaveIntArray(std::string_view key, std::vector<int> value) {
    Save(key, SaveValue(std::move(value)));
  }
  void Save(std::string_view key, const SaveValue& value);

  // Called after each save has been written. One observer; an empty function removes it.
  void SetOnSave(OnSave on_save) { on_save_ = std::move(on_save); }

  // Every key with its value, sorted by key (byte order).
  std::vector<std::pair<std::string, SaveValue>> All() { return ReadAll(); }

 protected:
  virtual std::optional<SaveValue> Read(std::string_view key) = 0;
  virtual void Write(std::string_view key, const SaveValue& value) = 0;
  // Sorted by key.
  virtual std::vector<std::pair<std::string, SaveValue>> ReadAll() = 0;

 private:
  OnSave on_save_;
};

}  // namespace pb
