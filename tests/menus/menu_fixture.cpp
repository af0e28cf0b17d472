/*
 * Fills the test's content folder with real menu scenes and small substitute stages, then steps
 * the engine and reads labels, sprites and switch states back by object path. The constructor has
 * to finish before a scene is loaded, because loading reads from that folder. Scene names double
 * as file names under scenes/.
 */
#include "menus/menu_fixture.h"

#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"

namespace pb {

MenuFixture::MenuFixture() {
  CopyRealContent("prefabs");
  CopyRealContent("settings.json");
  // "Opning" is spelled as the scene is named, and tests wait for that same spelling.
  for (const char* scene : {"Boot", "Title", "Opning", "Ending", "StageSelect", "Bonus", "Gallery"})
    CopyRealContent(std::string("scenes/") + scene + ".json");
  // Stand-ins for the scenes the menus lead to but that are not under test here.
  for (const char* scene : {"Stage1", "Stage2", "Stage7", "StorySelect"})
    WriteContent(std::string("scenes/") + scene + ".json", R"({"objects": [{"prefab": "services"}]})");
}

void MenuFixture::StartScene(const std::string& name) {
  LoadScene(name);
  RunFrames(1);
}

bool MenuFixture::RunUntilScene(const std::string& name, int max_frames) {
  // The name is checked before each frame, so a scene that is already active costs only the one
  // extra frame below.
  for (int i = 0; i < max_frames && ActiveScene() != name; ++i) RunFrames(1);
  if (ActiveScene() != name) return false;
  RunFrames(1);
  return true;
}

std::string MenuFixture::ActiveScene() { return engine_->scenes().active_scene_name(); }

std::vector<std::string> MenuFixture::SceneLoadsStarted() const {
  std::vector<std::string> names;
  for (const auto& line : TraceOf("scene_load"))
    if (line["action"] == "start") names.push_back(line["name"]);
  return names;
}

void MenuFixture::SaveClearedStages(int count) {
  std::vector<int> stages;
  // A count of 3 saves {1, 2, 3}; 0 saves an empty list, which replaces an earlier one.
  for (int n = 1; n <= count; ++n) stages.push_back(n);
  save_.SaveIntArray("clear_stage", stages);
}

void MenuFixture::SetDeviceLanguage(const std::string& code) { engine_->mutable_platform().system_language = code; }

// The path must name an object that carries the component being read.
std::string MenuFixture::TextOf(const std::string& path) { return Find(path).GetComponent<Text>()->text; }
std::string MenuFixture::SpriteOf(const std::string& path) { return Find(path).GetComponent<Image>()->sprite.name; }
bool MenuFixture::IsOn(const std::string& path) { return Find(path).IsActiveInHierarchy(); }
bool MenuFixture::IsInteractable(const std::string& path) { return Find(path).GetComponent<Button>()->interactable; }

}  // namespace pb
