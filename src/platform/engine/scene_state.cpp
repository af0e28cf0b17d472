#include "platform/engine/scene_state.h"

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/type_registry.h"

namespace pb {

namespace {

void HashObject(const GameObject& object, const TypeRegistry& registry, StateHasher& h) {
  for (const auto& component : object.components())
    if (component->IsViewOfState()) return;
  h.Plain(object.name().size());
  h.Bytes(object.name().data(), object.name().size());
  h.Plain(object.is_active_self());
  for (const auto& component : object.components()) {
    const TypeDescriptor* type = registry.FindFor(*component);
    if (!type || type->state.empty()) continue;
    h.Bytes(type->name.data(), type->name.size());
    for (const auto& entry : type->state) entry.hash(*component, h);
  }
  size_t children = 0;
  for (const auto& child : object.children())
    if (!child->is_pending_destroy()) ++children;
  h.Plain(children);
  for (const auto& child : object.children())
    if (!child->is_pending_destroy()) HashObject(*child, registry, h);
}

}  // namespace

uint64_t HashObjectState(const GameObject& object, const TypeRegistry& registry) {
  StateHasher h;
  HashObject(object, registry, h);
  return h.value();
}

uint64_t HashSceneState(const Scene& scene, const TypeRegistry& registry) {
  StateHasher h;
  for (const auto& root : scene.roots())
    if (!root->is_pending_destroy()) HashObject(*root, registry, h);
  return h.value();
}

}  // namespace pb
