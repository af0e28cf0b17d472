/*
 * Keeps a tree of named nodes that own their children and components, and answers questions about
 * placement, paths and activation by walking it. Those answers are worked out afresh at each call,
 * while what the state hash reads is cached. A change that affects a cache drops it before telling
 * the engine, if one is attached, that the tree or a switch changed. Activation hooks come last,
 * so that they see the flags and links as they now stand.
 */
#include "platform/engine/game_object.h"

#include <algorithm>
#include <charconv>

#include "platform/engine/engine.h"
#include "platform/engine/type_registry.h"

namespace pb {

GameObject::~GameObject() = default;

void GameObject::set_name(std::string name) {
  name_ = std::move(name);
  // The name is hashed into the parts cached here and into the words kept here and on every
  // parent, so both must go.
  state_parts_for_ = nullptr;
  ForgetStateWords();
  if (engine_) engine_->TreeChanged();
}

void GameObject::set_tag(std::string tag) {
  tag_ = std::move(tag);
  if (engine_) engine_->TreeChanged();  // Engine::FindWithTag keeps its last answer
}

bool GameObject::IsActiveInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->is_active_self_) return false;
  return true;
}

void GameObject::SetActive(bool is_active) {
  if (is_active == is_active_self_) return;
  // Read before the flag flips. Under an inactive parent this and the later reading are both
  // false, so no activation is delivered.
  bool was_active = IsActiveInHierarchy();
  is_active_self_ = is_active;
  ForgetStateWords();
  if (engine_) engine_->SwitchChanged();
  bool now_active = IsActiveInHierarchy();
  if (engine_ && was_active != now_active) engine_->DeliverActivation(*this, now_active);
}

Vec2 GameObject::WorldScale() const {
  Vec2 s = scale;
  for (const GameObject* p = parent_; p; p = p->parent_) {
    s.x *= p->scale.x;
    s.y *= p->scale.y;
  }
  return s;
}

Rect GameObject::WorldRect() const {
  // Position of this object's centre: each parent's scale applies to the offsets below it.
  Vec2 centre = position;
  // Works outwards from the nearest parent. With position 10 under a parent at 100 with scale 2,
  // the centre is 100 + 10 * 2 = 120.
  for (const GameObject* p = parent_; p; p = p->parent_) {
    centre.x = p->position.x + centre.x * p->scale.x;
    centre.y = p->position.y + centre.y * p->scale.y;
  }
  Vec2 s = WorldScale();
  float w = size.x * s.x, h = size.y * s.y;
  return {centre.x - w / 2, centre.y - h / 2, w, h};
}

GameObject* GameObject::ChildNamed(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

GameObject* GameObject::FindPath(std::string_view path) {
  GameObject* at = this;
  size_t start = 0;
  while (at && start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    // An empty path, a doubled slash and a trailing slash all end here.
    if (segment.empty()) return nullptr;
    GameObject* next = at->ChildNamed(segment);
    if (!next) {
      // A name wins over an index: "2" means the third child only if no child is named "2". The
      // whole segment must be digits, so "2x" finds nothing.
      size_t index = 0;
      auto [ptr, ec] = std::from_chars(segment.data(), segment.data() + segment.size(), index);
      if (ec == std::errc() && ptr == segment.data() + segment.size()) next = at->Child(index);
    }
    at = next;
    start = end + 1;
  }
  return at;
}

size_t GameObject::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

void GameObject::SetAsLastSibling() {
  if (!parent_) return;
  auto& list = parent_->children_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == this; });
  // Moves this object to the end and keeps the others in order: a, b, c becomes b, c, a when a is
  // moved.
  if (it != list.end()) std::rotate(it, it + 1, list.end());
  parent_->ForgetStateWords();
  if (engine_) engine_->TreeChanged();
}

GameObject& GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

std::string GameObject::Path() const {
  std::string path = name_;
  for (const GameObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
  return path;
}

const GameObject::StateParts& GameObject::WorkOutStateParts(const TypeRegistry& registry) const {
  auto key = [](const std::string& name) {
    StateHasher h;
    h.Plain(name.size());
    h.Bytes(name.data(), name.size());
    return h.value();
  };
  state_parts_ = {};
  state_parts_.name_key = key(name_);
  for (const auto& component : components_) {
    if (component->IsViewOfState()) state_parts_.is_view = true;
    const TypeDescriptor* type = registry.FindFor(*component);
    if (type && !type->state.empty()) state_parts_.stateful.push_back({component.get(), type, key(type->name)});
  }
  state_parts_for_ = &registry;
  return state_parts_;
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
  state_parts_for_ = nullptr;
  ForgetStateWords();
  component->owner_ = this;
  Component& ref = *component;
  components_.push_back(std::move(component));
  if (engine_) engine_->TreeChanged();
  if (engine_ && IsActiveInHierarchy()) {
    // Each flag is set before its hook runs, so a hook that leads back here does not run it twice.
    if (!ref.has_been_created_) {
      ref.has_been_created_ = true;
      ref.OnCreate();
    }
    // Asked again because OnCreate may have switched the object off, or already led to its being
    // enabled.
    if (!ref.is_enabled_ && IsActiveInHierarchy()) {
      ref.is_enabled_ = true;
      ref.OnEnable();
    }
  }
  return ref;
}

GameObject& GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
  child->parent_ = this;
  // Hands the engine and scene to the child's whole subtree, since each node holds its own
  // pointers to them.
  child->AttachTo(engine_, scene_);
  children_.push_back(std::move(child));
  ForgetStateWords();
  if (engine_) engine_->TreeChanged();
  return *children_.back();
}

void GameObject::AttachTo(Engine* engine, Scene* scene) {
  engine_ = engine;
  scene_ = scene;
  for (auto& c : children_) c->AttachTo(engine, scene);
}

}  // namespace pb
