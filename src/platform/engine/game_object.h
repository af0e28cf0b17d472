#pragma once
// GameObject: a node of a scene. It has a name, a tag, its own active flag, a parent, ordered
// children (sibling order is drawing order) and owned components. It counts as active in the
// hierarchy when its own flag and every parent's flag are set; only then are its components updated.
#include <memory>
#include <string>
#include <cstdint>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/base/geometry.h"

namespace pb {

class Engine;
class Scene;
class TypeRegistry;
struct TypeDescriptor;

class GameObject : public Trackable {
 public:
  explicit GameObject(std::string name) : name_(std::move(name)) {}
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void set_name(std::string name);
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag);

  // Own flag; switching it runs OnEnable/OnDisable on every component whose hierarchy state changes.
  void SetActive(bool is_active);
  bool is_active_self() const { return is_active_self_; }
  bool IsActiveInHierarchy() const;

  // Placement (see transform.h).
  Vec2 position;
  Vec2 size;
  Vec2 scale{1, 1};
  // Only meaningful on root objects: roots draw in ascending sort order, then in scene order.
  int sort_order = 0;

  // The object's rect on the canvas, with all parents' positions and scales applied.
  Rect WorldRect() const;
  Vec2 WorldScale() const;

  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  size_t ChildCount() const { return children_.size(); }
  GameObject* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  // First direct child of that name.
  GameObject* ChildNamed(std::string_view name) const;
  // A path of child names or indices separated by "/", such as "Inventory/2/Icon".
  GameObject* FindPath(std::string_view path);
  // Index among its siblings (its drawing position), or among its scene's roots.
  size_t SiblingIndex() const;
  // Moves this object to the end of its siblings, so that it draws above them.
  void SetAsLastSibling();
  GameObject& root();
  // "Canvas/Inventory/Slot" (names from the root).
  std::string Path() const;

  // Appends an object that is not in any scene yet as the last child, without running hooks (scene
  // builders use it; code that adds to a live scene uses Engine::CreateObject or Instantiate).
  GameObject& AdoptChild(std::unique_ptr<GameObject> child);
  // Room for this many children and components, for a builder that knows how many will come.
  void Reserve(size_t children, size_t components) {
    children_.reserve(children);
    components_.reserve(components);
  }

  // Components. Add is for code that builds objects; scene files go through the type registry.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  Component& AddComponent(std::unique_ptr<Component> component);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // What the state hash (scene_state.h) reads of this object besides its flags and children: a
  // hash of its name, whether a component makes it a view of state, and the components whose type
  // keeps state, each with its type and a hash of the type's name. Worked out at the first call for
  // a registry and kept until the name changes or a component is added, so that hashing a scene
  // does not visit every component of every object. Main thread only.
  struct StateParts {
    uint64_t name_key = 0;
    bool is_view = false;
    struct Stateful {
      const Component* component;
      const TypeDescriptor* type;
      uint64_t type_key;
    };
    std::vector<Stateful> stateful;
  };
  const StateParts& state_parts(const TypeRegistry& registry) const {
    return state_parts_for_ == &registry ? state_parts_ : WorkOutStateParts(registry);
  }
  // The state hash's word for this object and everything under it, kept by the hash where nothing
  // there keeps state (so that the word follows from names, flags and the tree alone): null when
  // none is kept for `registry`. Every change to the object's name, flag, components or children,
  // or to anything under it, lets go of the words kept here and above.
  const uint64_t* kept_state_word(const TypeRegistry& registry) const {
    return state_word_for_ == &registry ? &state_word_ : nullptr;
  }
  void KeepStateWord(const TypeRegistry& registry, uint64_t word) const {
    state_word_ = word;
    state_word_for_ = &registry;
  }

  Handle<GameObject> handle() { return Handle<GameObject>(this); }
  Engine& engine() const { return *engine_; }
  bool has_engine() const { return engine_ != nullptr; }
  Scene* scene() const { return scene_; }
  bool is_pending_destroy() const { return is_pending_destroy_; }

 private:
  friend class Engine;
  friend class Scene;
  friend class SceneBuilder;

  void AttachTo(Engine* engine, Scene* scene);
  void DeliverActivation(bool was_active, bool is_active);
  const StateParts& WorkOutStateParts(const TypeRegistry& registry) const;
  // Lets go of the state words kept here and on every parent above.
  void ForgetStateWords() {
    for (GameObject* o = this; o; o = o->parent_) o->state_word_for_ = nullptr;
  }

  std::string name_;
  std::string tag_;
  bool is_active_self_ = true;
  bool is_pending_destroy_ = false;
  GameObject* parent_ = nullptr;  // the parent owns this object
  Scene* scene_ = nullptr;
  Engine* engine_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable StateParts state_parts_;
  mutable const TypeRegistry* state_parts_for_ = nullptr;  // the registry state_parts_ was worked out for
  mutable uint64_t state_word_ = 0;
  mutable const TypeRegistry* state_word_for_ = nullptr;  // the registry state_word_ was kept for
};

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from pb::Component");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *component;
  AddComponent(std::move(component));
  return ref;
}

// The component as a T, as dynamic_cast gives it, or nullptr. Whether a component's dynamic type is
// a T never changes, and most components asked are not: each thread keeps the answer for the types
// it has asked about, so that a component that is not a T costs a look-up rather than a walk of
// its class's bases (whose names the cast compares).
template <class T>
T* ComponentAs(Component& component) {
  struct Known {
    const std::type_info* type = nullptr;
    bool is_t = false;
  };
  thread_local Known known[64];
  const std::type_info* type = &typeid(component);
  Known& slot = known[(reinterpret_cast<uintptr_t>(type) >> 4) & 63];
  if (slot.type != type) slot = {type, dynamic_cast<T*>(&component) != nullptr};
  return slot.is_t ? dynamic_cast<T*>(&component) : nullptr;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = ComponentAs<T>(*c)) return t;
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool include_inactive) const {
  if (!include_inactive && !IsActiveInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (const auto& child : children_) {
    if (!include_inactive && !child->is_active_self()) continue;
    if (auto* t = child->GetComponentInChildren<T>(include_inactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool include_inactive) const {
  std::vector<T*> found;
  if (!include_inactive && !IsActiveInHierarchy()) return found;
  for (const auto& c : components_)
    if (auto* t = ComponentAs<T>(*c)) found.push_back(t);
  for (const auto& child : children_) {
    if (!include_inactive && !child->is_active_self()) continue;
    auto more = child->GetComponentsInChildren<T>(include_inactive);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

}  // namespace pb
