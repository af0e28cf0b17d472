#pragma once
// A headless engine with the game's real menu scenes and prefabs copied into the test's content
// folder, and helpers to read what the screens show.
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace pb {

class MenuFixture : public EngineFixture {
 protected:
  MenuFixture();

  // Loads a scene and runs one frame, so that its components have started.
  void StartScene(const std::string& name);
  // Runs frames until `name` is the active scene, then one more so that its components have
  // started; false if it did not come within `max_frames`.
  bool RunUntilScene(const std::string& name, int max_frames = 300);
  std::string ActiveScene();
  // Names of the scenes whose loads the scene transition started, in order.
  std::vector<std::string> SceneLoadsStarted() const;

  void SaveClearedStages(int count);
  void SetDeviceLanguage(const std::string& code);

  std::string TextOf(const std::string& path);
  std::string SpriteOf(const std::string& path);
  bool IsOn(const std::string& path);
  bool IsInteractable(const std::string& path);
};

}  // namespace pb
