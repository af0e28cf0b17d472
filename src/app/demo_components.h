#pragma once
// Small components for the engine's own demo and boot scenes.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

// Switches its objects: each call of Toggle flips every listed object on or off.
class ObjectSwitch : public Component {
 public:
  std::vector<Handle<GameObject>> objects;
  static void Describe(TypeInfo<ObjectSwitch>& t);
  void Toggle();
};

// Shows and hides `target` every `interval` seconds, as a timed sequence while it is active.
class Blinker : public Component {
 public:
  Handle<GameObject> target;
  float interval = 0.5f;
  static void Describe(TypeInfo<Blinker>& t);
  void OnEnable() override;

 private:
  Sequence Blink();
};

// Loads a scene by name (immediately, without the game's loading overlay).
class SceneLink : public Component {
 public:
  static void Describe(TypeInfo<SceneLink>& t);
  void Load(std::string scene);
};

}  // namespace pb
