#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"

namespace pb {

// A loaded scene: its name and its root objects in scene order.
class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  GameObject& AddRoot(std::unique_ptr<GameObject> object);
  std::unique_ptr<GameObject> TakeRoot(GameObject* object);
  GameObject* RootNamed(std::string_view name) const;

 private:
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace pb
