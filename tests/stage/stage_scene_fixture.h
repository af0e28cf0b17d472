#pragma once
// A small stage scene for the stage tests: the game's services (sound, dialogs, ads), the
// "GameController" object with StageController, MessageController and ItemListController wired to
// a message box, a clear panel, a game-over panel, a sound button, a bonus object, a tutorial
// overlay and an inventory row (slots 140 px wide at y 1700), plus the objects a test adds.
//
//   class MyTest : public StageSceneFixture {};
//   TEST_F(MyTest, Something) {
//     LoadStage(R"({"name": "Door", "pos": [300, 500], "size": [200, 200],
//                   "components": [{"type": "EventView", "messages": ["a"]}]})");
//     RunFrames(1);              // the start step
//     Stage().Clear();
//   }
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "stage/message_controller.h"
#include "stage/stage_controller.h"
#include "stage_objects/item_list_controller.h"
#include "support/engine_fixture.h"

namespace pb {

class StageSceneFixture : public EngineFixture {
 protected:
  StageSceneFixture();

  // Writes scenes/<scene>.json with the stage objects and `extra_objects` (a comma-separated list
  // of scene objects, may be empty) and loads it. `controller_fields` is a JSON object of further
  // StageController fields.
  void LoadStage(const std::string& extra_objects = "", const std::string& controller_fields = "{}",
                 const std::string& scene = "S");

  StageController& Stage();
  MessageController& Box();
  ItemListController& Items();
  bool IsBoxOpen();
  void CloseBox();
  // The text the message box shows.
  std::string BoxText();

  // Sound effect numbers played so far, in order (the sound manager's "se" trace).
  std::vector<int> SeNumbers() const;
  // Texts of the "message" trace, in order.
  std::vector<std::string> MessageTexts() const;
  // Press and release at the centre of the object, without running a frame in between.
  void PressAndRelease(const std::string& path);
  // Number of "interstitial" requests the stage made.
  size_t InterstitialRequests() const { return TraceOf("interstitial").size(); }

  // Most tests are not about the one-time tutorial: LoadStage saves "tutorial" first unless this
  // is cleared.
  bool has_seen_tutorial_ = true;
};

}  // namespace pb
