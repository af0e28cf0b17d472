// Any bytes as a scene file, built with every component of the game registered and the game's
// own prefabs: either a scene or one error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/game_session.h"
#include "platform/base/resources.h"
#include "platform/engine/scene_builder.h"
#include "platform/engine/type_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pb::TypeRegistry* registry = [] {
    auto* r = new pb::TypeRegistry();
    pb::RegisterAllComponents(*r);
    return r;
  }();
  static pb::Resources* resources = new pb::Resources(PB_DEFAULT_CONTENT_DIR);
  const pb::SceneBuilder builder(*registry, *resources);
  const std::string text(reinterpret_cast<const char*>(data), size);
  pb::BuildResult result = builder.BuildFromText("Fuzzed", text, "scenes/Fuzzed.json");
  if (!result.scene && result.error.empty()) __builtin_trap();  // a failure must say why
  return 0;
}
