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

  // Called after each save has been written to the store's medium; a save that is only held in
  // memory (the file cannot take it) is not reported. One observer; an empty function removes it.
  void SetOnSave(OnSave on_save) { on_save_ = std::move(on_save); }

  // Called once when saves stop reaching the medium or the medium is found damaged, with one line
  // for the player, and again only after saving has worked in between. One observer.
  using OnNotice = std::function<void(const std::string& notice)>;
  void SetOnNotice(OnNotice on_notice) { on_notice_ = std::move(on_notice); }

  // Every key with its value, sorted by key (byte order).
  std::vector<std::pair<std::string, SaveValue>> All() { return ReadAll(); }

 protected:
  virtual std::optional<SaveValue> Read(std::string_view key) = 0;
  // True when the value reached the medium; false when it is only held for this session (later
  // loads still see it).
  virtual bool Write(std::string_view key, const SaveValue& value) = 0;
  // Sorted by key.
  virtual std::vector<std::pair<std::string, SaveValue>> ReadAll() = 0;
  void Notify(const std::string& notice) {
    if (on_notice_) on_notice_(notice);
  }

 private:
  OnSave on_save_;
  OnNotice on_notice_;
};

}  // namespace pb
