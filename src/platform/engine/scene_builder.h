#pragma once
// SceneBuilder: turns a scene file (with its prefabs) into objects and configured components,
// without running any hook. It runs on the loader thread; components must therefore not touch the
// engine in their constructors or field setters.
//
// Scene file:   {"objects": [OBJECT, ...]}
// OBJECT:       {"name": "Door", "id": "door", "tag": "...", "active": true, "pos": [x, y],
//                "size": [w, h], "scale": [sx, sy], "sort_order": 0,
//                "components": [{"type": "Image", "sprite": "objects/door"}, ...],
//                "children": [OBJECT, ...]}
// Prefab use:   {"prefab": "stage_ui", "id": "ui", "name": ..., "pos": ..., "active": ...,
//                "with": {"Inventory/Slot": {"Image": {"sprite": "ui/slot"}}},
//                "children": [OBJECT, ...]}
// References are "#id". Ids inside a prefab are its own: "#slot" inside the prefab names its own
// object, and the scene names it "#ui.slot" (instance id, a dot, the prefab's id).
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/json_text.h"
#include "platform/base/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/type_registry.h"

namespace pb {

struct BuildResult {
  std::unique_ptr<Scene> scene;  // null when loading failed
  std::string error;             // one line naming file, object and field
  std::vector<std::string> warnings;
};

class SceneBuilder {
 public:
  SceneBuilder(const TypeRegistry& registry, const Resources& resources) : registry_(registry), resources_(resources) {}

  // Reads scenes/<name>.json. While the resources keep their lookups (Resources::KeepLookups), the
  // scene is built once and every load gets a copy of it.
  BuildResult BuildScene(const std::string& name) const;
  // Builds from a document already read; `file` is the name used in messages.
  BuildResult BuildFromText(const std::string& name, const std::string& text, const std::string& file) const;
  BuildResult BuildFromJson(const std::string& name, nlohmann::json doc, const std::string& file) const;

 private:
  BuildResult BuildSceneFile(const std::string& name) const;
  BuildResult BuildExpanded(const std::string& name, const nlohmann::json& expanded, const std::string& file) const;

  const TypeRegistry& registry_;
  const Resources& resources_;
};

}  // namespace pb
