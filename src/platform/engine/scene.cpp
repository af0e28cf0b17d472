/*
 * Keeps the list of a scene's root objects and passes their ownership in and out, telling the
 * engine, if the object has one, that the tree changed.
 */
#include "platform/engine/scene.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace pb {

GameObject& Scene::AddRoot(std::unique_ptr<GameObject> object) {
  object->parent_ = nullptr;
  object->scene_ = this;
  for (auto& c : object->children_) c->AttachTo(object->engine_, this);
  roots_.push_back(std::move(object));
  if (roots_.back()->engine_) roots_.back()->engine_->TreeChanged();
  return *roots_.back();
}

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject* object) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == object; });
  if (it == roots_.end()) return nullptr;
  // Ownership is moved out before the erase, which would otherwise destroy the object along with
  // its entry.
  auto taken = std::move(*it);
  roots_.erase(it);
  if (taken->engine_) taken->engine_->TreeChanged();
  return taken;
}

GameObject* Scene::RootNamed(std::string_view name) const {
  for (const auto& r : roots_)
    if (r->name() == name) return r.get();
  return nullptr;
}

}  // namespace pb
