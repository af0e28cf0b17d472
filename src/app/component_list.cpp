// Every component type that scene files may name, in one list.
#include "app/demo_components.h"
#include "app/game_session.h"
#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/text.h"
#include "services/data_manager.h"
#include "stage/stage_controller.h"

namespace pb {

void RegisterAllComponents(TypeRegistry& registry) {
  // engine widgets
  registry.Register<Image>("Image");
  registry.Register<SpriteRenderer>("SpriteRenderer");
  registry.Register<Text>("Text");
  registry.Register<Button>("Button");
  // demo
  registry.Register<ObjectSwitch>("ObjectSwitch");
  registry.Register<Blinker>("Blinker");
  registry.Register<SceneLink>("SceneLink");
  // services
  registry.Register<DataManager>("DataManager");
  // stage
  registry.Register<StageController>("StageController");
}

}  // namespace pb
