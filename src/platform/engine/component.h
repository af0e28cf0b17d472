#pragma once
// Component: a piece of behaviour or configuration attached to a GameObject.
//
// The engine calls the hooks below on the main thread, in this order for each component:
//   OnCreate     once, the first time its object is active in the hierarchy (for the objects of a
//                scene that start active: all of them, before any component of the scene starts)
//   OnEnable     each time its object becomes active in the hierarchy (right after OnCreate the
//                first time)
//   OnStart      once, before its first OnFixedUpdate/OnUpdate
//   OnFixedUpdate every fixed step; OnUpdate every frame, with the frame's duration
//   OnDisable    each time its object stops being active (its sequences have already ended)
//   OnDestroy    once, when the object is destroyed (after OnDisable if it was active)
//   OnPointerDown / OnPointerUp / OnClick  pointer events on its object (see Engine::Input)
// A subclass overrides what it needs and never calls the base.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/sequence.h"
#include "platform/engine/sequence_handle.h"

namespace pb {

class Engine;
class GameObject;
class Renderer;
class Resources;
class TypeRegistry;
struct TypeDescriptor;

class Component : public Trackable {
 public:
  ~Component() override = default;

  GameObject& game_object() const { return *owner_; }
  Engine& engine() const;

  // Runs `sequence` on this component: at once up to its first wait, then on later frames. It ends
  // silently when this component's object is switched off or destroyed, or when the returned
  // handle is cancelled. On an object that is off it does not start (the handle reads as done).
  SequenceHandle StartSequence(Sequence sequence);
  // Ends every sequence of this component (delayed calls included).
  void StopAllSequences();
  // Calls `operation` on this component once, `seconds` of game time from now. Unlike a sequence it
  // survives the object being switched off; it ends with the component's destruction.
  template <class T>
  void Invoke(void (T::*operation)(), double seconds);

  bool has_started() const { return has_started_; }
  bool has_been_created() const { return has_been_created_; }

  // The registered type name ("Image", "StageController"), set when the component is made through
  // the type registry.
  const std::string& type_name() const { return type_name_; }

  // True if pointer events on this component's object should stop at it (hit testing).
  virtual bool TakesPointer() const { return false; }
  // True while the component, counting stage time frame by frame, will still change the scene by
  // itself (switch objects, show a message). Sequences that wait for a time need not say so: the
  // engine knows them. The solver waits only while something is timed.
  virtual bool IsTimed() const { return false; }
  // For a timed component: stage seconds that pass at least before it changes anything, read
  // from its counters (0: it may in any frame). The solver lets that much time pass unwatched.
  virtual double StageSecondsToChange() const { return 0; }
  // True when the object and its children only show what other components keep (an inventory slot
  // shows the inventory and the held item): the solver's state hash passes over them.
  virtual bool IsViewOfState() const { return false; }

  // Sound effects (numbers of the sound manager's SE list) that this component may play soon after
  // its scene starts, the nearest first. Called on the loader's worker once the scene is built,
  // before any hook and with no engine to reach: it reads only its own configuration and
  // `resources`. They are made ready while the scene waits to activate, so that a first play
  // does not decode one in its frame.
  virtual void ListEffectsAhead(const Resources& /*resources*/, std::vector<int>& /*effects*/) const {}
  // For a component whose start hook picks pictures from the game's state (a story's first line):
  // DrawFirstFrameAhead draws them into `out` as its graphics will at the first frame, so that they
  // are made with the scene's own while it loads. Called on the main thread once the scene is
  // built in the background and before it activates; the scene is not attached yet, so `engine`
  // is passed in, and nothing may change. DrawsFirstFrameAhead says, on the loader's worker,
  // whether it draws anything.
  virtual bool DrawsFirstFrameAhead() const { return false; }
  virtual void DrawFirstFrameAhead(Engine& /*engine*/, Renderer& /*out*/) const {}

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate(double /*dt*/) {}
  virtual void OnFixedUpdate(double /*dt*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnPointerDown() {}
  virtual void OnPointerUp() {}
  virtual void OnClick() {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class TypeRegistry;
  void StartDelayedCall(Sequence sequence);

  GameObject* owner_ = nullptr;
  std::string type_name_;
  // TypeRegistry::FindFor's answer for this component, kept by the registry that gave it.
  mutable const TypeRegistry* found_by_ = nullptr;
  mutable const TypeDescriptor* found_type_ = nullptr;
  bool has_been_created_ = false;
  bool has_started_ = false;
  bool is_enabled_ = false;   // OnEnable delivered and OnDisable not yet
};

// Handle to a component of a derived type.
template <class T>
Handle<T> HandleOf(T* component) {
  return Handle<T>(component);
}

namespace detail {
// For a T local to its file, g++ 12 still takes this coroutine's frame for a type with linkage and
// warns where the file is compiled inside a larger one (a unity build); the frame is as local as T.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
template <class T>
Sequence DelayedCall(T* self, void (T::*operation)(), double seconds) {
  co_await Seconds{seconds};
  (self->*operation)();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}  // namespace detail

template <class T>
void Component::Invoke(void (T::*operation)(), double seconds) {
  StartDelayedCall(detail::DelayedCall<T>(static_cast<T*>(this), operation, seconds));
}

}  // namespace pb
