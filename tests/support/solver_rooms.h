#pragma once
// A content folder for the solver's test rooms: the game's settings, prefabs and tables, with the
// rooms of tests/fixtures/solver as its scenes (pictures and sounds are left out: a missing one
// only leaves its image or channel empty). Made fresh under the temporary folder, per process.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace pb {

inline std::filesystem::path MakeSolverRoomsContent(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path content = fs::path(PB_SOURCE_DIR) / "content";
  fs::create_directories(root / "scenes");
  fs::copy_file(content / "settings.json", root / "settings.json");
  fs::copy(content / "prefabs", root / "prefabs", fs::copy_options::recursive);
  fs::copy(content / "text", root / "text", fs::copy_options::recursive);
  for (const auto& entry : fs::directory_iterator(fs::path(PB_SOURCE_DIR) / "tests/fixtures/solver"))
    fs::copy_file(entry.path(), root / "scenes" / entry.path().filename());
  return root;
}

}  // namespace pb
