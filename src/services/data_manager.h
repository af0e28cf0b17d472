#pragma once
// DataManager: the services prefab's root component. The values one scene hands to the next (which
// stage, which episode, the display language) keep its names but live in the session's GameState
// (services/game_state.h); the component itself keeps the prefab alive across scene loads, and a
// copy arriving with a later scene removes its own object, and with it the prefab's copy.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"
#include "services/game_state.h"

namespace pb {

class DataManager : public Component {
 public:
  static void Describe(TypeInfo<DataManager>&) {}
  void OnCreate() override;
};

// Tells the engine which face draws text for a display language (Chinese has its own).
void ApplyTextLanguage(Engine& engine, int test_language);

}  // namespace pb
