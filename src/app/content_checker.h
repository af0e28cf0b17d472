#pragma once
// The content checker (`puzzlebox --check`): loads every scene and prefab, reads every text table and
// story script, and checks that the font has every character the content uses. Each problem is one
// line naming the file and the place.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/type_registry.h"

namespace pb {

struct CheckReport {
  std::vector<std::string> problems;
  int scenes = 0, prefabs = 0, tables = 0, stories = 0, scripts = 0;
};

CheckReport CheckContent(const std::filesystem::path& content_dir, const TypeRegistry& registry);

}  // namespace pb
