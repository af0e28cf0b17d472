#include "platform/engine/scene_state.h"

#include <cmath>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/type_registry.h"

namespace pb {

namespace {

// Mixes the object's word into `h`, and answers whether nothing there keeps state. An object's word
// is a hash of its own: its name with the active flag folded in, its components' state, its
// children's words and the number of its children, which closes it. Where nothing under an object
// keeps state, its word follows from names, flags and the tree alone, and the object keeps it until
// one of those changes (GameObject::kept_state_word): most of a stage's objects, the stage's
// panels and menus among them, are then one word read rather than a walk.
bool HashObject(const GameObject& object, const TypeRegistry& registry, bool with_timers, StateHasher& h) {
  const GameObject::StateParts& parts = object.state_parts(registry);
  if (parts.is_view) return true;
  if (const uint64_t* kept = object.kept_state_word(registry)) {
    h.Word(*kept);
    return true;
  }
  constexpr uint64_t kActive = 0x5bd1e9955bd1e995ULL;
  constexpr uint64_t kEnd = 0xc2b2ae3d27d4eb4fULL;
  StateHasher own;
  own.Word(parts.name_key ^ (object.is_active_self() ? kActive : 0));
  for (const auto& [component, type, type_key] : parts.stateful) {
    own.Word(type_key);
    for (const auto& entry : type->state)
      if (with_timers || !entry.is_timer) entry.hash(*component, own);
  }
  bool is_stateless = parts.stateful.empty();
  uint64_t children = 0;
  for (const auto& child : object.children())
    if (!child->is_pending_destroy()) {
      ++children;
      if (!HashObject(*child, registry, with_timers, own)) is_stateless = false;
    }
  own.Word(children ^ kEnd);
  h.Word(own.value());
  if (is_stateless) object.KeepStateWord(registry, own.value());
  return is_stateless;
}

}  // namespace

uint64_t HashObjectState(const GameObject& object, const TypeRegistry& registry, bool with_timers) {
  StateHasher h;
  HashObject(object, registry, with_timers, h);
  return h.value();
}

uint64_t HashSceneState(const Scene& scene, const TypeRegistry& registry, bool with_timers) {
  StateHasher h;
  for (const auto& root : scene.roots())
    if (!root->is_pending_destroy()) HashObject(*root, registry, with_timers, h);
  return h.value();
}

uint64_t HashStageClockWaits(const Engine& engine) {
  uint64_t sum = 0;
  for (const auto& wait : engine.StageClockWaits()) {
    StateHasher h;
    // The owner by its place in the tree (the same after a fresh load) and its type.
    for (const GameObject* o = &wait.owner->game_object(); o; o = o->parent()) {
      h.Bytes(o->name().data(), o->name().size());
      size_t index = 0;
      if (const GameObject* parent = o->parent())
        while (index < parent->children().size() && parent->children()[index].get() != o) ++index;
      h.Plain(index);
    }
    h.Bytes(wait.owner->type_name().data(), wait.owner->type_name().size());
    // Whole microseconds: what two roads to the same moment differ by is rounding, far below that.
    h.Plain(std::llround(wait.seconds_left * 1e6));
    // Summed, so that the order in which the sequences started does not count; unlike xor, two
    // equal waits do not cancel.
    sum += h.value();
  }
  return sum;
}

}  // namespace pb
