/*
 * Builds a small stage scene for the stage tests and gives them short ways to read and drive it.
 * The constructor puts the real services prefab and medal texts in place; LoadStage then merges
 * the base objects below with a test's own controller fields and objects, writes the result as a
 * scene file and loads it. The accessors look objects up by name on each call, so after another
 * LoadStage they reach the new scene. What the game did is read back from the trace, in the order
 * it happened.
 */
#include "stage/stage_scene_fixture.h"

#include "platform/engine/scene_builder.h"
#include "platform/engine/text.h"
#include "services/game_save.h"

namespace pb {

namespace {

// A value such as "#clear" refers to the object with that id, so ids used by a test's extra
// objects must differ from these. GC has to stay the first object and StageController its first
// component, because LoadStage finds the controller by position.
const char* const kStageObjects = R"([
  {"name": "GC", "id": "gc", "tag": "GameController",
   "components": [
     {"type": "StageController",
      "clear_text": "クリア！", "gameover_text": "おわり",
      "gameover_texts": ["おわり1", "おわり2", "おわり3"], "gameover_imgs": ["end/1", "end/2", "end/3"],
      "clear_objs": ["#clear", "#clear_text"], "gameover_objs": ["#go", "#go_text", "#go_img"],
      "sound_btn": "#sound", "s_i": ["ui/on", "ui/off"], "bonus": "#bonus", "tutorial": "#tutorial"},
     {"type": "MessageController", "message_obj": "#box", "message_icon": "#icon", "message_text": "#text"},
     {"type": "ItemListController",
      "item_sprites": ["items/1", "items/2", "items/3", "items/4", "items/5", "items/6"],
      "item_explains": ["説明1", "説明2", "説明3", "説明4", "説明5", "説明6"],
      "itemlist_parent": "#row", "item_prefab": "#slot", "slot_step": 150}
   ]},
  {"name": "Box", "id": "box", "active": false, "pos": [540, 1300], "size": [1000, 360],
   "components": [{"type": "Image"}],
   "children": [
     {"name": "Icon", "id": "icon", "components": [{"type": "Image", "raycast": false}]},
     {"name": "Text", "id": "text", "components": [{"type": "Text"}]}
   ]},
  {"name": "Clear", "id": "clear", "active": false,
   "children": [{"name": "Text", "id": "clear_text", "components": [{"type": "Text"}]}]},
  {"name": "GameOver", "id": "go", "active": false,
   "children": [
     {"name": "Text", "id": "go_text", "components": [{"type": "Text"}]},
     {"name": "Picture", "id": "go_img", "components": [{"type": "Image", "sprite": "end/default", "raycast": false}]}
   ]},
  {"name": "Sound", "id": "sound", "components": [{"type": "Image", "raycast": false}]},
  {"name": "Bonus", "id": "bonus"},
  {"name": "Tutorial", "id": "tutorial", "active": false},
  {"name": "Row", "id": "row", "pos": [540, 1700], "size": [1080, 180]},
  {"name": "Templates", "pos": [540, 1700], "size": [1080, 180],
   "children": [
     {"name": "Slot", "id": "slot", "active": false, "pos": [-450, 0], "size": [140, 140],
      "components": [{"type": "Image"}, {"type": "ItemView"}],
      "children": [{"name": "Mark", "active": false, "size": [180, 180], "components": [{"type": "Image", "raycast": false}]}]}
   ]}
])";

}  // namespace

StageSceneFixture::StageSceneFixture() {
  CopyRealContent("prefabs/services.json");
  CopyRealContent("text/medal_text.csv");
  // Both volumes are saved before any scene loads, so every test starts from the same sound
  // settings.
  save_.SaveFloat(save_keys::kBgm, 100);
  save_.SaveFloat(save_keys::kSe, 100);
}

// extra_objects is a comma-separated list without outer brackets, and an empty string adds
// nothing. controller_fields must be a complete JSON object, "{}" at the least.
void StageSceneFixture::LoadStage(const std::string& extra_objects, const std::string& controller_fields,
                                  const std::string& scene) {
  // Marks the tutorial as seen unless the test has saved its own value. A test that wants the
  // tutorial must clear has_seen_tutorial_ before this call.
  if (has_seen_tutorial_ && !save_.HasKey(save_keys::kTutorial)) save_.SaveInt(save_keys::kTutorial, 0);
  const nlohmann::json stage_objects = ParseJsonText(kStageObjects, "stage objects");
  const nlohmann::json fields = ParseJsonText(controller_fields, "controller fields");
  const nlohmann::json extra = ParseJsonText("[" + extra_objects + "]", "extra objects");
  nlohmann::json objects = nlohmann::json::array();
  // The services come first, which puts GC at index 1 for the lookup below.
  objects.push_back(nlohmann::json{{"prefab", "services"}, {"id", "services"}});
  objects.insert(objects.end(), stage_objects.begin(), stage_objects.end());
  // A reference into the array. The fields are written through it before the extra objects go in,
  // since that insert may move the elements and leave it dangling.
  nlohmann::json& stage_controller = objects[1]["components"][0];
  // A field that the base scene already has is replaced, so a test can override a default such as
  // "clear_text".
  for (const auto& [key, value] : fields.items()) stage_controller[key] = value;
  objects.insert(objects.end(), extra.begin(), extra.end());
  WriteContent("scenes/" + scene + ".json", nlohmann::json{{"objects", objects}}.dump(2));
  LoadScene(scene);
}

// These three need a loaded scene, and a reference kept from before a reload must not be used
// afterwards.
StageController& StageSceneFixture::Stage() { return *Find("GC").GetComponent<StageController>(); }
MessageController& StageSceneFixture::Box() { return *Find("GC").GetComponent<MessageController>(); }
ItemListController& StageSceneFixture::Items() { return *Find("GC").GetComponent<ItemListController>(); }
bool StageSceneFixture::IsBoxOpen() { return Find("Box").is_active_self(); }
// Hides the box object directly, without going through MessageController or a tap.
void StageSceneFixture::CloseBox() { Find("Box").SetActive(false); }
std::string StageSceneFixture::BoxText() { return Find("Box/Text").GetComponent<Text>()->text; }

// Repeated sounds stay in the list, and it reaches back to the last time the test cleared
// trace_lines_.
std::vector<int> StageSceneFixture::SeNumbers() const {
  std::vector<int> numbers;
  for (const auto& line : TraceOf("se")) numbers.push_back(line["num"].get<int>());
  return numbers;
}

std::vector<std::string> StageSceneFixture::MessageTexts() const {
  std::vector<std::string> texts;
  for (const auto& line : TraceOf("message")) texts.push_back(line["text"].get<std::string>());
  return texts;
}

void StageSceneFixture::PressAndRelease(const std::string& path) {
  // The point is worked out once before the press, so the release lands on the same spot even if
  // the press moves or hides the object. No frame runs between the two.
  Vec2 centre = Find(path).WorldRect().Centre();
  engine_->PointerDown(centre);
  engine_->PointerUp(centre);
}

}  // namespace pb
