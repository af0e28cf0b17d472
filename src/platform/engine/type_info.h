#pragma once
// The type registry's building blocks: how a component (or a small record nested in one) describes
// the fields that scene files may set and the operations that buttons may call.
//
//   void StageController::Describe(TypeInfo<StageController>& t) {
//     t.Field("hint_text", &StageController::hint_text)
//      .Operation("GoNextStage", &StageController::GoNextStage);
//   }
//
// [SECTION] errors and load context
// [SECTION] field codecs (one per field type)
// [SECTION] state fields (what decides a scene's future, for the solver's state hash)
// [SECTION] TypeInfo and TypeDescriptor
// [SECTION] field shapes (what the content checker walks)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/game_object.h"
#include "platform/base/load_error.h"
#include "platform/base/resources.h"

namespace pb {

class TypeRegistry;
template <class T>
class TypeInfo;

// ---------------------------------------------------------------------------------------------
// [SECTION] errors and load context
// ---------------------------------------------------------------------------------------------

// What a field reader may ask of the scene being built.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // The object that a reference such as "#gc" names; throws LoadError when there is none.
  virtual GameObject* ResolveObject(const std::string& reference) = 0;
  virtual const Resources& resources() = 0;
  virtual const TypeRegistry& registry() = 0;
  // A problem that does not stop loading (a picture that is not there); the checker reports them.
  virtual void Warn(const std::string& message) = 0;
};

// Template objects and components mapped to their copies, while a template is being copied: every
// pair is added as the copies are made, then the map is sealed once, before the first lookup (a
// scene's copy maps thousands, and sorted lists cost a fraction of hash nodes).
class CloneMap {
 public:
  void Add(const GameObject* original, GameObject* copy) { objects_.emplace_back(original, copy); }
  void Add(const Component* original, Component* copy) { components_.emplace_back(original, copy); }
  void Reserve(size_t objects, size_t components) {
    objects_.reserve(objects);
    components_.reserve(components);
  }
  void Seal() {
    SortByOriginal(objects_);
    SortByOriginal(components_);
  }
  // The copy of `original`, or nullptr when it is not among the originals.
  GameObject* Find(const GameObject* original) const { return Lookup(objects_, original); }
  Component* Find(const Component* original) const { return Lookup(components_, original); }

 private:
  template <class T>
  static void SortByOriginal(std::vector<std::pair<const T*, T*>>& pairs) {
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return std::less<const T*>()(a.first, b.first); });
  }
  template <class T>
  static T* Lookup(const std::vector<std::pair<const T*, T*>>& pairs, const T* original) {
    if (!original) return nullptr;
    auto it = std::lower_bound(pairs.begin(), pairs.end(), original,
                               [](const auto& pair, const T* key) { return std::less<const T*>()(pair.first, key); });
    return it != pairs.end() && it->first == original ? it->second : nullptr;
  }
  std::vector<std::pair<const GameObject*, GameObject*>> objects_;
  std::vector<std::pair<const Component*, Component*>> components_;
};

// An operation's argument, as a button's binding gives it.
using OpArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { kNone, kInt, kFloat, kBool, kString };

std::string JsonKindName(const nlohmann::json& j);

// ---------------------------------------------------------------------------------------------
// [SECTION] field codecs
// ---------------------------------------------------------------------------------------------
// FieldCodec<T> reads a T from JSON and copies one while a template is copied (references into the
// template are remapped to the copy). A field of a type without a codec fails to compile.

template <class T, class = void>
struct FieldCodec {
  static_assert(sizeof(T) == 0,
                "no FieldCodec for this field type: use bool, int, float, double, std::string, Vec2, Color, "
                "SpriteRef, AudioClipRef, TextRef, Handle<GameObject>, Handle<SomeComponent>, a record "
                "with a static Describe(TypeInfo<R>&), or a std::vector of those");
};

template <class T>
struct PlainCopy {
  static void Copy(const T& src, T& dst, const CloneMap&) { dst = src; }
};

// A JSON number as a float; one beyond the float range (it would turn infinite) is an error.
inline float FiniteFloat(const nlohmann::json& j) {
  if (!j.is_number()) throw LoadError("expected a number, got " + JsonKindName(j));
  const double value = j.get<double>();
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
    throw LoadError("number out of range: " + j.dump());
  return static_cast<float>(value);
}

template <>
struct FieldCodec<bool> : PlainCopy<bool> {
  static const char* Label() { return "bool"; }
  static void Read(const nlohmann::json& j, bool& v, LoadContext&) {
    if (!j.is_boolean()) throw LoadError("expected true or false, got " + JsonKindName(j));
    v = j.get<bool>();
  }
};

template <>
struct FieldCodec<int> : PlainCopy<int> {
  static const char* Label() { return "int"; }
  static void Read(const nlohmann::json& j, int& v, LoadContext&) {
    if (!j.is_number_integer()) throw LoadError("expected an integer, got " + JsonKindName(j));
    // Read as signed, 18446744073709551615 would pass as -1.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX))
      throw LoadError("integer out of range: " + j.dump());
    auto value = j.get<int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) throw LoadError("integer out of range: " + j.dump());
    v = static_cast<int>(value);
  }
};

template <>
struct FieldCodec<float> : PlainCopy<float> {
  static const char* Label() { return "float"; }
  static void Read(const nlohmann::json& j, float& v, LoadContext&) {
    v = FiniteFloat(j);
  }
};

// Settings read in double precision (an ad network's timing); scenes use float.
template <>
struct FieldCodec<double> : PlainCopy<double> {
  static const char* Label() { return "number"; }
  static void Read(const nlohmann::json& j, double& v, LoadContext&) {
    if (!j.is_number()) throw LoadError("expected a number, got " + JsonKindName(j));
    v = j.get<double>();
    if (!std::isfinite(v)) throw LoadError("number out of range: " + j.dump());
  }
};

template <>
struct FieldCodec<std::string> : PlainCopy<std::string> {
  static const char* Label() { return "string"; }
  static void Read(const nlohmann::json& j, std::string& v, LoadContext&) {
    if (!j.is_string()) throw LoadError("expected a string, got " + JsonKindName(j));
    v = j.get<std::string>();
  }
};

template <>
struct FieldCodec<Vec2> : PlainCopy<Vec2> {
  static const char* Label() { return "[x, y]"; }
  static void Read(const nlohmann::json& j, Vec2& v, LoadContext&) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
      throw LoadError("expected [x, y], got " + j.dump());
    v = {FiniteFloat(j[0]), FiniteFloat(j[1])};
  }
};

template <>
struct FieldCodec<Color> : PlainCopy<Color> {
  static const char* Label() { return "colour"; }
  // "#rrggbb", "#rrggbbaa" or [r, g, b, a] with components from 0 to 1.
  static void Read(const nlohmann::json& j, Color& v, LoadContext&);
};

template <>
struct FieldCodec<SpriteRef> : PlainCopy<SpriteRef> {
  static const char* Label() { return "picture"; }
  static void Read(const nlohmann::json& j, SpriteRef& v, LoadContext& context);
};

template <>
struct FieldCodec<AudioClipRef> : PlainCopy<AudioClipRef> {
  static const char* Label() { return "sound"; }
  static void Read(const nlohmann::json& j, AudioClipRef& v, LoadContext& context);
};

template <>
struct FieldCodec<TextRef> : PlainCopy<TextRef> {
  static const char* Label() { return "text resource"; }
  static void Read(const nlohmann::json& j, TextRef& v, LoadContext& context);
};

template <>
struct FieldCodec<Handle<GameObject>> {
  static const char* Label() { return "object reference"; }
  static void Read(const nlohmann::json& j, Handle<GameObject>& v, LoadContext& context) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) throw LoadError("expected an object reference such as \"#door\", got " + JsonKindName(j));
    v = Handle<GameObject>(context.ResolveObject(j.get<std::string>()));
  }
  static void Copy(const Handle<GameObject>& src, Handle<GameObject>& dst, const CloneMap& map) {
    GameObject* copy = map.Find(src.Get());
    dst = copy ? Handle<GameObject>(copy) : src;
  }
};

// A reference to a component of type T on the referenced object.
template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static const char* Label() { return "component reference"; }
  static void Read(const nlohmann::json& j, Handle<T>& v, LoadContext& context) {
    Handle<GameObject> object;
    FieldCodec<Handle<GameObject>>::Read(j, object, context);
    if (!object) {
      v = nullptr;
      return;
    }
    T* component = object->template GetComponent<T>();
    if (!component) throw LoadError("object " + j.get<std::string>() + " has no component of the type this field needs");
    v = Handle<T>(component);
  }
  static void Copy(const Handle<T>& src, Handle<T>& dst, const CloneMap& map) {
    Component* copy = map.Find(static_cast<const Component*>(src.Get()));
    dst = copy ? Handle<T>(static_cast<T*>(copy)) : src;
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static const char* Label() { return "list"; }
  static void Read(const nlohmann::json& j, std::vector<T>& v, LoadContext& context) {
    if (!j.is_array()) throw LoadError(std::string("expected a list of ") + FieldCodec<T>::Label() + ", got " + JsonKindName(j));
    std::vector<T> result(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<T>::Read(j[i], result[i], context);
      } catch (const LoadError& e) {
        throw LoadError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
    v = std::move(result);
  }
  static void Copy(const std::vector<T>& src, std::vector<T>& dst, const CloneMap& map) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) FieldCodec<T>::Copy(src[i], dst[i], map);
  }
};

// ---------------------------------------------------------------------------------------------
// [SECTION] state fields
// ---------------------------------------------------------------------------------------------
// A component's run-time counters and latches that decide what can still happen in its scene
// (`tap_count`, `isActProcessing`, the inventory). They are not read from scene files; the solver
// hashes them to tell two states of a scene apart. Positions are left out on purpose.
//
// Timers (declared with Timer) count the stage clock (time.h): the time a countdown has left
// decides when its event comes, so it is part of a state too. The solver holds the stage clock
// while it taps, so timers change only while it waits, and it asks for the state without them to
// see when a wait has brought an event.

// The same bytes in the same order give the same value in every run. Eight bytes at a time, each
// word multiplied in and its high bits folded down (the solver hashes every state it meets).
class StateHasher {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; size >= 8; p += 8, size -= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      Mix(word);
    }
    uint64_t tail = 0x80 | size;  // what is left, and how much: "a" and "a\0" differ
    for (size_t i = 0; i < size; ++i) tail |= static_cast<uint64_t>(p[i]) << (8 * (i + 1));
    Mix(tail);
  }
  template <class T>
  void Plain(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&v, sizeof v);
  }
  // One word as it is, for a caller that hashed a longer value to a word beforehand.
  void Word(uint64_t word) { Mix(word); }
  uint64_t value() const { return value_; }

 private:
  void Mix(uint64_t word) {
    value_ = (value_ ^ word) * 0x9e3779b97f4a7c15ULL;
    value_ ^= value_ >> 29;
  }

  uint64_t value_ = 0xcbf29ce484222325ULL;
};

template <class T, class = void>
struct StateCodec {
  static_assert(sizeof(T) == 0, "a state field is a bool, an integer, a floating-point timer, a std::string, or a std::pair or std::vector of those");
};
template <class T>
struct StateCodec<T, std::enable_if_t<std::is_integral_v<T>>> {
  static void Hash(const T& v, StateHasher& h) { h.Plain(v); }
};
// A timer's value, bit for bit: it was counted frame by frame from the same start, so the same
// stage time gives the same bits.
template <class T>
struct StateCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Hash(const T& v, StateHasher& h) { h.Plain(v == 0 ? T(0) : v); }
};
template <>
struct StateCodec<std::string> {
  static void Hash(const std::string& v, StateHasher& h) {
    h.Plain(v.size());
    h.Bytes(v.data(), v.size());
  }
};
template <class A, class B>
struct StateCodec<std::pair<A, B>> {
  static void Hash(const std::pair<A, B>& v, StateHasher& h) {
    StateCodec<A>::Hash(v.first, h);
    StateCodec<B>::Hash(v.second, h);
  }
};
template <class T>
struct StateCodec<std::vector<T>> {
  static void Hash(const std::vector<T>& v, StateHasher& h) {
    h.Plain(v.size());
    for (const auto& x : v) StateCodec<T>::Hash(x, h);
  }
};

struct StateEntry {
  std::string name;
  std::function<void(const Component&, StateHasher&)> hash;
  bool is_timer = false;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] TypeInfo and TypeDescriptor
// ---------------------------------------------------------------------------------------------

// What a value names beyond its C++ type: a reference into other content that the content
// checker follows (the loader cannot: the sound lists live on the services' prefab, portraits may
// be drawn later, a scene is loaded only when the player goes there).
enum class ValueKind {
  kPlain,
  kSoundEffect,    // an int: an index of SoundManager.SE_clip, -1 for none
  kMusic,          // an int: an index of SoundManager.BGM_clip, -1 for none
  kSpeaker,        // a string: a message-box speaker key, the portrait "sibu_normal" and the like
  kSceneName,      // a string: a scene under scenes/
  kResource,       // a picture, sound or text resource, found (or warned about) at load
  kClickBindings,  // a Button's calls, whose arguments take the kind their operation declares
};

// The only values a string field accepts, e.g. OneOf{{"left", "center", "right"}}.
struct OneOf {
  std::vector<std::string> names;
};

struct FieldShape;
using FieldShapes = std::vector<std::pair<std::string, const FieldShape*>>;

// A field as the checker sees it: its value kind, its allowed names, and for a record (or a list
// of records) the record's own fields.
struct FieldShape {
  ValueKind kind = ValueKind::kPlain;
  std::vector<std::string> choices;
  const FieldShapes* (*record)() = nullptr;
};

// The kind a field of type M has without being told: resource references are kResource.
template <class M>
constexpr ValueKind DefaultValueKind() {
  if constexpr (std::is_same_v<M, SpriteRef> || std::is_same_v<M, AudioClipRef> || std::is_same_v<M, TextRef>)
    return ValueKind::kResource;
  else return ValueKind::kPlain;
}
namespace detail {
template <class M>
struct KindOf {
  static constexpr ValueKind value = DefaultValueKind<M>();
};
template <class E>
struct KindOf<std::vector<E>> {
  static constexpr ValueKind value = DefaultValueKind<E>();
};
}  // namespace detail

// The record fields of M, when M is a record or a list of records (defined below).
template <class M, class = void>
struct RecordShapesOf {
  static constexpr const FieldShapes* (*value)() = nullptr;
};

template <class Owner>
struct FieldEntry {
  std::string name;
  std::string label;
  std::function<void(Owner&, const nlohmann::json&, LoadContext&)> read;
  std::function<void(const Owner&, Owner&, const CloneMap&)> copy;
  FieldShape shape;
};

struct OperationInfo {
  std::string name;
  ArgKind arg_kind = ArgKind::kNone;
  std::function<void(Component&, const OpArg&)> call;
  ValueKind arg_value = ValueKind::kPlain;  // what the argument names
};

// `"centre"` for a field OneOf{{"left", "center"}}: `expected one of "left" or "center", got "centre"`.
std::string NotOneOfMessage(const std::vector<std::string>& names, const std::string& got);

namespace detail {
template <class A>
constexpr ArgKind ArgKindOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, int>) return ArgKind::kInt;
  else if constexpr (std::is_same_v<D, float>) return ArgKind::kFloat;
  else if constexpr (std::is_same_v<D, bool>) return ArgKind::kBool;
  else if constexpr (std::is_same_v<D, std::string>) return ArgKind::kString;
  else static_assert(sizeof(A) == 0, "an operation takes no argument, or one int, float, bool or std::string");
}
}  // namespace detail

template <class T>
class TypeInfo {
 public:
  using Owner = std::conditional_t<std::is_base_of_v<Component, T>, Component, T>;

  TypeInfo(std::vector<FieldEntry<Owner>>& fields, std::vector<OperationInfo>* operations,
           std::vector<StateEntry>* state = nullptr)
      : fields_(fields), operations_(operations), state_(state) {}

  // `member` may belong to a base class of T.
  template <class M, class B>
  TypeInfo& Field(std::string name, M B::*member) {
    static_assert(std::is_base_of_v<B, T>, "Field: the member must belong to this type or a base of it");
    fields_.push_back(FieldEntry<Owner>{
        std::move(name), FieldCodec<M>::Label(),
        [member](Owner& owner, const nlohmann::json& j, LoadContext& context) {
          FieldCodec<M>::Read(j, static_cast<T&>(owner).*member, context);
        },
        [member](const Owner& src, Owner& dst, const CloneMap& map) {
          FieldCodec<M>::Copy(static_cast<const T&>(src).*member, static_cast<T&>(dst).*member, map);
        },
        FieldShape{detail::KindOf<M>::value, {}, RecordShapesOf<M>::value}});
    return *this;
  }

  // A field whose value names other content: a sound number, a speaker, a scene.
  template <class M, class B>
  TypeInfo& Field(std::string name, M B::*member, ValueKind kind) {
    Field(std::move(name), member);
    fields_.back().shape.kind = kind;
    return *this;
  }

  // A string field that must be one of `choices`; anything else is a LoadError that lists them.
  template <class B>
  TypeInfo& Field(std::string name, std::string B::*member, OneOf choices) {
    static_assert(std::is_base_of_v<B, T>, "Field: the member must belong to this type or a base of it");
    auto names = std::make_shared<const std::vector<std::string>>(choices.names);
    fields_.push_back(FieldEntry<Owner>{
        std::move(name), FieldCodec<std::string>::Label(),
        [member, names](Owner& owner, const nlohmann::json& j, LoadContext& context) {
          std::string value;
          FieldCodec<std::string>::Read(j, value, context);
          if (std::find(names->begin(), names->end(), value) == names->end()) throw LoadError(NotOneOfMessage(*names, value));
          static_cast<T&>(owner).*member = std::move(value);
        },
        [member](const Owner& src, Owner& dst, const CloneMap&) {
          static_cast<T&>(dst).*member = static_cast<const T&>(src).*member;
        },
        FieldShape{ValueKind::kPlain, std::move(choices.names), nullptr}});
    return *this;
  }

  // A run-time counter or latch that decides the scene's future (see state fields above).
  template <class M, class B>
  TypeInfo& State(std::string name, M B::*member) {
    static_assert(std::is_base_of_v<Component, T>, "only components have state fields");
    static_assert(std::is_base_of_v<B, T>, "State: the member must belong to this type or a base of it");
    state_->push_back(StateEntry{std::move(name), [member](const Component& c, StateHasher& h) {
                                   StateCodec<M>::Hash(static_cast<const T&>(c).*member, h);
                                 }});
    return *this;
  }
  // The same, for a counter that matters only while `matters` says so (a counter that only picks
  // the next line of chatter does not decide anything).
  template <class M, class B>
  TypeInfo& State(std::string name, M B::*member, bool (T::*matters)() const) {
    static_assert(std::is_base_of_v<Component, T>, "only components have state fields");
    static_assert(std::is_base_of_v<B, T>, "State: the member must belong to this type or a base of it");
    state_->push_back(StateEntry{std::move(name), [member, matters](const Component& c, StateHasher& h) {
                                   const T& self = static_cast<const T&>(c);
                                   const bool is_live = (self.*matters)();
                                   h.Plain(is_live);
                                   if (is_live) StateCodec<M>::Hash(self.*member, h);
                                 }});
    return *this;
  }

  // A timer on the stage clock that decides when something happens, while `matters` says so (a
  // countdown whose event has come decides nothing more).
  template <class M, class B>
  TypeInfo& Timer(std::string name, M B::*member, bool (T::*matters)() const) {
    State(std::move(name), member, matters);
    state_->back().is_timer = true;
    return *this;
  }
  template <class R>
  TypeInfo& Timer(std::string name, R (T::*getter)() const) {
    State(std::move(name), getter);
    state_->back().is_timer = true;
    return *this;
  }

  // A state worked out by the component, where the raw member would tell apart states that
  // cannot differ in what follows (the inventory in another order).
  template <class R>
  TypeInfo& State(std::string name, R (T::*getter)() const) {
    static_assert(std::is_base_of_v<Component, T>, "only components have state fields");
    state_->push_back(StateEntry{std::move(name), [getter](const Component& c, StateHasher& h) {
                                   StateCodec<std::decay_t<R>>::Hash((static_cast<const T&>(c).*getter)(), h);
                                 }});
    return *this;
  }

  TypeInfo& Operation(std::string name, void (T::*method)()) {
    static_assert(std::is_base_of_v<Component, T>, "only components have operations");
    operations_->push_back(OperationInfo{std::move(name), ArgKind::kNone,
                                         [method](Component& c, const OpArg&) { (static_cast<T&>(c).*method)(); }});
    return *this;
  }

  template <class A>
  TypeInfo& Operation(std::string name, void (T::*method)(A)) {
    static_assert(std::is_base_of_v<Component, T>, "only components have operations");
    using D = std::decay_t<A>;
    operations_->push_back(OperationInfo{std::move(name), detail::ArgKindOf<A>(), [method](Component& c, const OpArg& arg) {
                                           (static_cast<T&>(c).*method)(std::get<D>(arg));
                                         }});
    return *this;
  }

  // An operation whose argument names other content (a sound number, a scene).
  template <class A>
  TypeInfo& Operation(std::string name, void (T::*method)(A), ValueKind arg_value) {
    static_assert(std::is_same_v<std::decay_t<A>, int> || std::is_same_v<std::decay_t<A>, std::string>,
                  "Operation(name, method, kind): a sound number is an int, a scene a std::string");
    Operation(std::move(name), method);
    operations_->back().arg_value = arg_value;
    return *this;
  }

 private:
  std::vector<FieldEntry<Owner>>& fields_;
  std::vector<OperationInfo>* operations_;
  std::vector<StateEntry>* state_;
};

// A small record nested in a component (a row of a table): any struct with a static
// Describe(TypeInfo<R>&). Scene files give it as a JSON object.
template <class R>
const std::vector<FieldEntry<R>>& RecordFields() {
  static const std::vector<FieldEntry<R>> fields = [] {
    std::vector<FieldEntry<R>> list;
    TypeInfo<R> info(list, nullptr);
    R::Describe(info);
    return list;
  }();
  return fields;
}

template <class R>
struct FieldCodec<R, std::enable_if_t<!std::is_base_of_v<Component, R> &&
                                      std::is_same_v<decltype(&R::Describe), void (*)(TypeInfo<R>&)>>> {
  static const char* Label() { return "record"; }
  static void Read(const nlohmann::json& j, R& v, LoadContext& context) {
    if (!j.is_object()) throw LoadError("expected an object {...}, got " + JsonKindName(j));
    const auto& fields = RecordFields<R>();
    for (auto& [key, value] : j.items()) {
      const FieldEntry<R>* field = nullptr;
      for (const auto& f : fields)
        if (f.name == key) field = &f;
      if (!field) throw LoadError("unknown field \"" + key + "\"");
      try {
        field->read(v, value, context);
      } catch (const LoadError& e) {
        throw LoadError(key + ": " + e.what());
      }
    }
  }
  static void Copy(const R& src, R& dst, const CloneMap& map) {
    for (const auto& f : RecordFields<R>()) f.copy(src, dst, map);
  }
};

// ---------------------------------------------------------------------------------------------
// [SECTION] field shapes
// ---------------------------------------------------------------------------------------------

template <class R>
const FieldShapes* RecordShapes() {
  static const FieldShapes shapes = [] {
    FieldShapes list;
    for (const auto& f : RecordFields<R>()) list.emplace_back(f.name, &f.shape);
    return list;
  }();
  return &shapes;
}

template <class R>
struct RecordShapesOf<R, std::enable_if_t<!std::is_base_of_v<Component, R> &&
                                          std::is_same_v<decltype(&R::Describe), void (*)(TypeInfo<R>&)>>> {
  static constexpr const FieldShapes* (*value)() = &RecordShapes<R>;
};

template <class R>
struct RecordShapesOf<std::vector<R>> {
  static constexpr const FieldShapes* (*value)() = RecordShapesOf<R>::value;
};

struct TypeDescriptor {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldEntry<Component>> fields;
  std::vector<OperationInfo> operations;
  std::vector<StateEntry> state;  // run-time counters and latches, for the solver's state hash
  // Whether the type has an OnUpdate or OnFixedUpdate of its own: the engine calls a type's frame
  // hooks only then, since Component's do nothing.
  bool has_update = true;
  bool has_fixed_update = true;

  const FieldEntry<Component>* FindField(std::string_view field) const {
    for (const auto& f : fields)
      if (f.name == field) return &f;
    return nullptr;
  }
  const OperationInfo* FindOperation(std::string_view operation) const {
    for (const auto& o : operations)
      if (o.name == operation) return &o;
    return nullptr;
  }
};

}  // namespace pb
