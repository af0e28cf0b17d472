/*
 * Routes typed loads and saves through the virtual Read and Write, checking types on the way out.
 */
#include "platform/save/save_store.h"

namespace pb {
namespace {

template <typename T>
std::optional<T> As(std::optional<SaveValue> value) {
  if (!value) return std::nullopt;
  // Nothing is converted: a stored int 3 asked for as a float gives nullopt.
  if (T* typed = std::get_if<T>(&*value)) return std::move(*typed);
  return std::nullopt;
}

}  // namespace

SaveStore::~SaveStore() = default;

// Ignores the stored type, so LoadInt can still give nullopt.
bool SaveStore::HasKey(std::string_view key) { return Read(key).has_value(); }

std::optional<int> SaveStore::LoadInt(std::string_view key) { return As<int>(Read(key)); }

std::optional<float> SaveStore::LoadFloat(std::string_view key) { return As<float>(Read(key)); }

std::optional<std::string> SaveStore::LoadString(std::string_view key) {
  return As<std::string>(Read(key));
}

std::optional<std::vector<int>> SaveStore::LoadIntArray(std::string_view key) {
  return As<std::vector<int>>(Read(key));
}

void SaveStore::Save(std::string_view key, const SaveValue& value) {
  // Write comes first, so the observer can already load the new value.
  if (Write(key, value) && on_save_) on_save_(std::string(key), value);
}

}  // namespace pb
