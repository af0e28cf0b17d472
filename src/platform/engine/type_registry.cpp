/*
 * Looks up and creates components through their registered descriptors, and reads colours,
 * sprites, sounds and texts from JSON. Creating a component, or first finding its type, stores the
 * descriptor and this registry on it, which lets FindFor skip the search afterwards. The Read
 * functions throw LoadError for a value of the wrong shape, but only warn through the LoadContext
 * when a well-formed name has no resource behind it.
 */
#include "platform/engine/type_registry.h"

#include <algorithm>
#include <cstdio>

namespace pb {

const TypeDescriptor* TypeRegistry::Find(std::string_view name) const {
  // The map is keyed by std::string, so the view is copied into one for the lookup.
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

const TypeDescriptor* TypeRegistry::FindNew(const Component& component) const {
  const std::type_info& type = typeid(component);
  const TypeDescriptor* found = nullptr;
  // The address lookup is the cheap one. The type_index compares types rather than addresses, so
  // it still matches if the same type has a second type_info object.
  if (auto it = by_type_info_.find(&type); it != by_type_info_.end()) {
    found = it->second;
  } else if (auto by_index = by_type_.find(std::type_index(type)); by_index != by_type_.end()) {
    found = by_index->second;
  }
  // A miss is not stored, so an unregistered type is searched for again on each call.
  if (found) {
    component.found_by_ = this;
    component.found_type_ = found;
  }
  return found;
}

std::unique_ptr<Component> TypeRegistry::Create(std::string_view name) const {
  const auto* d = Find(name);
  return d ? Create(*d) : nullptr;
}

// The component keeps the address of `type`, so the descriptor must belong to this registry and
// outlive the component.
std::unique_ptr<Component> TypeRegistry::Create(const TypeDescriptor& type) const {
  auto component = type.create();
  component->type_name_ = type.name;
  component->found_by_ = this;  // FindFor's answer, known already
  component->found_type_ = &type;
  return component;
}

std::vector<std::string> TypeRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& d : descriptors_) names.push_back(d.name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string JsonKindName(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return j.dump();
    case nlohmann::json::value_t::string: return j.dump();
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::object: return "an object";
    default: return j.dump();
  }
}

// Names left, center and right with a `got` of top give: expected one of "left", "center" or
// "right", got "top".
std::string NotOneOfMessage(const std::vector<std::string>& names, const std::string& got) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
    list += nlohmann::json(names[i]).dump();
  }
  return "expected one of " + list + ", got " + nlohmann::json(got).dump();
}

void FieldCodec<Color>::Read(const nlohmann::json& j, Color& v, LoadContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    bool ok = false;
    // The length is checked first because sscanf ignores whatever follows its last conversion.
    // "#ff8000" gives 255, 128, 0 and keeps alpha at 255, so v becomes about (1, 0.5, 0, 1).
    if (s.size() == 7 && s[0] == '#') ok = std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3;
    if (s.size() == 9 && s[0] == '#') ok = std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4;
    if (!ok) throw LoadError("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + j.dump());
    v = {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    return;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4) &&
      std::all_of(j.begin(), j.end(), [](const auto& x) { return x.is_number(); })) {
    // Array numbers are taken as they stand, not divided by 255; three of them mean an alpha of 1.
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.f};
    return;
  }
  throw LoadError("expected a colour \"#rrggbb\" or [r, g, b, a], got " + j.dump());
}

void FieldCodec<SpriteRef>::Read(const nlohmann::json& j, SpriteRef& v, LoadContext& context) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) throw LoadError("expected a picture name such as \"ui/panel\", got " + JsonKindName(j));
  v.name = j.get<std::string>();
  // An empty name is accepted without a lookup; an unknown one stays in v after the warning.
  if (!v.name.empty() && !context.resources().FindSprite(v.name)) context.Warn("picture \"" + v.name + "\" not found");
}

void FieldCodec<AudioClipRef>::Read(const nlohmann::json& j, AudioClipRef& v, LoadContext& context) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) throw LoadError("expected a sound name such as \"se_17\", got " + JsonKindName(j));
  v = context.resources().LoadAudioClip(j.get<std::string>());
  if (!v) context.Warn("sound " + j.dump() + " not found");
}

void FieldCodec<TextRef>::Read(const nlohmann::json& j, TextRef& v, LoadContext& context) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) throw LoadError("expected a text resource name, got " + JsonKindName(j));
  v.name = j.get<std::string>();
  v.text = context.resources().LoadText(v.name);
  if (!v.text) context.Warn("text resource " + j.dump() + " not found");
}

}  // namespace pb
