// Scene files, prefabs, load errors, and the background loader with held activation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "app/demo_components.h"
#include "platform/audio/null_audio_system.h"
#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/scene_state.h"
#include "platform/engine/text.h"
#include "services/services_test_content.h"
#include "support/engine_fixture.h"
#include "support/test_name.h"

namespace pb {
namespace {

using testing::HasSubstr;

class SceneLoadingTest : public EngineFixture {};

TEST_F(SceneLoadingTest, HeldActivationWaitsAtNinetyPercentThenSwapsScenesKeepingKeepAliveObjects) {
  WriteContent("prefabs/services.json", R"({"name": "Services", "components": [{"type": "DataManager"}]})");
  WriteContent("scenes/A.json", R"({"objects": [{"prefab": "services"}, {"name": "OnlyInA"}]})");
  WriteContent("scenes/B.json", R"({"objects": [{"prefab": "services"}, {"name": "OnlyInB"}]})");
  LoadScene("A");
  // A handle, not a pointer, so it can be checked after the swap: it would read empty if this
  // first object had been destroyed.
  Handle<GameObject> services = Find("Services").handle();
  auto load = engine_->scenes().LoadAsync("B");
  // Set before any frame runs, so B cannot activate first. The load then stops at 0.9 however many
  // frames pass, with A still the active scene.
  load->allow_activation = false;
  RunFrames(5);
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->is_done());
  EXPECT_EQ(engine_->scenes().active_scene_name(), "A");
  load->allow_activation = true;
  RunFrames(1);
  EXPECT_TRUE(load->is_done());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(engine_->scenes().active_scene_name(), "B");
  EXPECT_EQ(engine_->FindPath("OnlyInA"), nullptr);
  // The duplicate gets one more frame to be gone, as destroyed objects stay until the end of a
  // frame.
  RunFrames(1);
  EXPECT_TRUE(services) << "the first services object lives on";
  EXPECT_EQ(engine_->FindAllWithTag("").size() > 0, true);
  int copies = 0;
  // The surviving object no longer sits among the active scene's roots, so both scenes are counted
  // together. Looking in one alone could miss a second copy.
  for (auto& r : engine_->keep_alive_scene().roots()) copies += r->name() == "Services";
  for (auto& r : engine_->active_scene()->roots()) copies += r->name() == "Services";
  EXPECT_EQ(copies, 1) << "the duplicate that came with B removed itself";
  EXPECT_THAT(TraceOf("scene"), testing::SizeIs(2));
}

TEST_F(SceneLoadingTest, PrefabIdsArePrivateAndOverridesApply) {
  WriteContent("prefabs/panel.json", R"({"name": "Panel", "children": [
      {"name": "Label", "id": "label", "components": [{"type": "Text", "text": "default"}]},
      {"name": "Switch", "components": [{"type": "ObjectSwitch", "objects": ["#label"]}]}]})");
  WriteContent("scenes/S.json", R"({"objects": [
      {"prefab": "panel", "id": "left", "pos": [100, 0]},
      {"prefab": "panel", "id": "right", "with": {"Label": {"Text": {"text": "changed"}}}},
      {"name": "Outer", "components": [{"type": "ObjectSwitch", "objects": ["#right.label", "#left"]}]}]})");
  // Both uses of the panel are named "Panel", so the roots are taken by index instead of by path.
  LoadScene("S");
  const auto& roots = engine_->active_scene()->roots();
  GameObject& left = *roots[0];
  GameObject& right = *roots[1];
  EXPECT_EQ(left.position.x, 100);
  EXPECT_EQ(left.FindPath("Label")->GetComponent<Text>()->text, "default");
  EXPECT_EQ(right.FindPath("Label")->GetComponent<Text>()->text, "changed");
  // "#label" inside the prefab means the label of the same use. The two ids do not clash, and
  // neither panel's switch reaches into the other.
  EXPECT_EQ(left.FindPath("Switch")->GetComponent<ObjectSwitch>()->objects[0].Get(), left.FindPath("Label"));
  EXPECT_EQ(right.FindPath("Switch")->GetComponent<ObjectSwitch>()->objects[0].Get(), right.FindPath("Label"));
  auto& outer = Find("Outer").GetComponent<ObjectSwitch>()->objects;
  // From outside, a prefab's inner object is reached through the id of its use, as in
  // "#right.label", while "#left" alone is the root of that use.
  EXPECT_EQ(outer[0].Get(), right.FindPath("Label"));
  EXPECT_EQ(outer[1].Get(), &left);
}

TEST_F(SceneLoadingTest, WhileLookupsAreKeptASceneIsBuiltOnceAndEveryLoadIsAFreshCopyOfThatBuild) {
  WriteContent("scenes/S.json", R"({"objects": [
      {"name": "Room", "children": [
        {"name": "Door", "id": "door", "tag": "door", "active": false, "components": [{"type": "Image", "sprite": "no/such"}]},
        {"name": "Label", "components": [{"type": "Text", "text": "default"}]},
        {"name": "Switch", "id": "switch", "components": [{"type": "ObjectSwitch", "objects": ["#door", "#other"]}]}]},
      {"name": "Other", "id": "other", "pos": [10, 20], "size": [100, 50], "scale": [2, 3], "sort_order": 2,
       "components": [{"type": "Button", "on_click": [{"target": "#switch", "call": "ObjectSwitch.Toggle"}]}]}]})");
  // Hashed before lookups are kept, so it describes an ordinary build from the file. The later
  // copies are measured against this value.
  const uint64_t as_built = [&] {
    LoadScene("S");
    return HashSceneState(*engine_->active_scene(), registry_, true);
  }();
  resources_->KeepLookups();
  LoadScene("S");
  // The live scene is played on; the next load must not see any of it.
  Find("Room/Label").GetComponent<Text>()->text = "changed";
  // The tap runs ObjectSwitch.Toggle and switches the door on. That is asserted so that finding
  // the door off again after the next load proves something.
  Tap("Other");
  ASSERT_TRUE(Find("Room/Door").is_active_self());
  // The file now holds a different scene, so a load that read it again would show "Changed".
  WriteContent("scenes/S.json", R"({"objects": [{"name": "Changed"}]})");

  LoadScene("S");
  EXPECT_EQ(engine_->FindPath("Changed"), nullptr) << "the scene is built once while lookups are kept";
  EXPECT_EQ(HashSceneState(*engine_->active_scene(), registry_, true), as_built);
  GameObject& door = Find("Room/Door");
  GameObject& other = Find("Other");
  EXPECT_FALSE(door.is_active_self());
  EXPECT_EQ(door.tag(), "door");
  EXPECT_EQ(Find("Room/Label").GetComponent<Text>()->text, "default");
  EXPECT_EQ(other.position, (Vec2{10, 20}));
  EXPECT_EQ(other.size, (Vec2{100, 50}));
  EXPECT_EQ(other.scale, (Vec2{2, 3}));
  EXPECT_EQ(other.sort_order, 2);
  const auto& switched = Find("Room/Switch").GetComponent<ObjectSwitch>()->objects;
  ASSERT_EQ(switched.size(), 2u);
  // A copy that kept the build's references would still look right in the fields above, but would
  // point at objects of another load. So the addresses are compared with the objects now in the
  // scene.
  EXPECT_EQ(switched[0].Get(), &door) << "references point into this load's objects";
  EXPECT_EQ(switched[1].Get(), &other);
  const auto& bindings = other.GetComponent<Button>()->on_click;
  ASSERT_EQ(bindings.size(), 1u);
  EXPECT_EQ(bindings[0].target.Get(), &Find("Room/Switch"));
  // The one warning is for the sprite "no/such". It has to come again with each copy, although no
  // file is read for it.
  EXPECT_EQ(engine_->scenes().last_warnings().size(), 1u) << "a copy warns as its build did";
  Tap("Other");
  EXPECT_TRUE(door.is_active_self()) << "the copy's button works its own switch";
}

TEST_F(SceneLoadingTest, WhileLookupsAreKeptASceneThatFailsToBuildFailsAgainAtEveryLoad) {
  resources_->KeepLookups();
  // Written after KeepLookups, so both attempts happen while results are being kept. The second
  // must give the same error and not an empty or half-built scene.
  WriteContent("scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"type": "ObjectSwitch", "objects": ["#none"]}]}]})");
  for (int load = 0; load < 2; ++load)
    EXPECT_THAT(LoadSceneError("Bad"), HasSubstr("no object has the id \"none\"")) << "load " << load;
}

// A scene of `depth` objects "A", each the only child of the one before.
std::string NestedObjects(int depth) {
  // The first loop opens the objects and the second closes as many, each "]}" ending one child
  // list and its object. A depth of 0 gives a scene with no objects.
  std::string text = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) text += R"({"name": "A", "children": [)";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "]}";
}

struct BadScene {
  const char* what;
  std::string scene;
  // Pieces that must all occur in the one error, in any order, so a case doesn't fix the full
  // wording.
  std::vector<const char*> message_parts;
};

class BadSceneTest : public SceneLoadingTest, public testing::WithParamInterface<BadScene> {};

TEST_P(BadSceneTest, GivesOneErrorNamingFileObjectAndField) {
  // Written for every case, though only the cycle case uses it. The prefab lists itself as a
  // child, so loading it would never end without a check.
  WriteContent("prefabs/loop.json", R"({"name": "Loop", "children": [{"prefab": "loop"}]})");
  WriteContent("scenes/Bad.json", GetParam().scene);
  std::string error = LoadSceneError("Bad");
  ASSERT_NE(error, "") << GetParam().what;
  for (const char* part : GetParam().message_parts) EXPECT_THAT(error, HasSubstr(part)) << GetParam().what;
  // No scene was loaded before, so the active name is still empty.
  EXPECT_EQ(engine_->scenes().active_scene_name(), "") << "nothing was activated";
}

// Several cases sit just past a limit: 65 objects against 64, and 300 brackets against 200, where
// the depth is reported and not the missing end of the file. 18446744073709551615 is 2^64 - 1,
// which fits only an unsigned 64-bit integer. 1e999 is too big for a double, while 1e39 fits a
// double but not a float, whose largest value is about 3.4e38, so it is caught at the field.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneTest,
    testing::Values(
        BadScene{"syntax", "{\"objects\": [\n {\"name\": \"A\",,}]}", {"scenes/Bad.json", "line 2"}},
        BadScene{"unknown component", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Imag"}]}]}]})",
                 {"scenes/Bad.json", "\"A/B\"", "unknown component type \"Imag\""}},
        BadScene{"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Image", "sprit": "x"}]}]})",
                 {"scenes/Bad.json", "\"A\"", "Image", "unknown field \"sprit\""}},
        BadScene{"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Text", "font_size": "big"}]}]})",
                 {"\"A\"", "Text.font_size", "expected a number"}},
        BadScene{"a name outside a field's names", R"({"objects": [{"name": "A", "components": [{"type": "Text", "align": "centre"}]}]})",
                 {"scenes/Bad.json", "\"A\"", "Text.align", R"(expected one of "left", "center" or "right", got "centre")"}},
        BadScene{"a name of the wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Text", "valign": 1}]}]})",
                 {"\"A\"", "Text.valign", "expected a string"}},
        BadScene{"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "ObjectSwitch", "objects": ["#nobody"]}]}]})",
                 {"\"A\"", "ObjectSwitch.objects", "[0]", "no object has the id \"nobody\""}},
        BadScene{"unknown operation", R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "ObjectSwitch"},
                   {"type": "Button", "on_click": [{"target": "#a", "call": "ObjectSwitch.Flip"}]}]}]})",
                 {"Button.on_click", "has no operation \"Flip\""}},
        BadScene{"argument of the wrong kind", R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "SceneLink"},
                   {"type": "Button", "on_click": [{"target": "#a", "call": "SceneLink.Load", "arg": 3}]}]}]})",
                 {"Button.on_click", "takes a string"}},
        BadScene{"target without the component", R"({"objects": [{"name": "A", "id": "a", "components": [
                   {"type": "Button", "on_click": [{"target": "#a", "call": "SceneLink.Load", "arg": "X"}]}]}]})",
                 {"has no SceneLink"}},
        BadScene{"missing prefab", R"({"objects": [{"prefab": "nothing"}]})", {"scenes/Bad.json", "prefab \"nothing\" not found"}},
        BadScene{"prefab cycle", R"({"objects": [{"prefab": "loop"}]})", {"includes itself"}},
        BadScene{"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", {"\"A\"", "unknown key \"colour\""}},
        BadScene{"duplicate id", R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})", {"\"B\"", "used twice"}},
        BadScene{"objects nested too deep", NestedObjects(65), {"scenes/Bad.json", "\"A/A/A", "nested deeper than 64 objects"}},
        BadScene{"brackets nested too deep", R"({"objects": [{"name": "A", "pos": )" + std::string(300, '['),
                 {"scenes/Bad.json", "line 1", "nested deeper than 200 levels"}},
        BadScene{"integer beyond range read as unsigned", R"({"objects": [{"name": "A", "sort_order": 18446744073709551615}]})",
                 {"\"A\"", "integer out of range"}},
        BadScene{"number beyond a double", R"({"objects": [{"name": "A", "pos": [1e999, 0]}]})", {"scenes/Bad.json", "number overflow"}},
        BadScene{"number beyond a float", R"({"objects": [{"name": "A", "components": [{"type": "Text", "font_size": 1e39}]}]})",
                 {"\"A\"", "Text.font_size", "number out of range"}},
        BadScene{"position beyond any screen", R"({"objects": [{"name": "A", "pos": [40000000, 0]}]})", {"\"A\"", "pos: out of range"}},
        BadScene{"scale beyond any screen", R"({"objects": [{"name": "A", "scale": [1, 1e6]}]})", {"\"A\"", "scale: out of range"}}),
    [](const testing::TestParamInfo<BadScene>& info) { return TestName(info.param.what); });

TEST_F(SceneLoadingTest, ObjectsNestedAsDeepAsTheLimitLoad) {
  // The other side of the limit: 64 levels load, where the 65 of the bad cases fail.
  WriteContent("scenes/Deep.json", NestedObjects(64));
  LoadScene("Deep");
  std::string deepest = "A";
  // Starts from one name and adds 63, so the path has 64 names and ends at the innermost object.
  for (int i = 1; i < 64; ++i) deepest += "/A";
  EXPECT_NE(engine_->FindPath(deepest), nullptr);
}

TEST_F(SceneLoadingTest, ABrokenSceneLoadedInTheBackgroundFailsWithoutActivating) {
  WriteContent("scenes/Good.json", R"({"objects": [{"name": "A"}]})");
  WriteContent("scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  LoadScene("Good");
  auto load = engine_->scenes().LoadAsync("Bad");
  // One frame both runs the load and reports its failure. The error is then fetched with
  // TakeFailure, and the scene that was active stays.
  engine_->Frame(1.0 / 60);
  EXPECT_TRUE(load->has_failed());
  EXPECT_THAT(engine_->scenes().TakeFailure(), HasSubstr("unknown component type \"Nope\""));
  EXPECT_EQ(engine_->scenes().active_scene_name(), "Good");
}

// Silent, and records what it is asked to prepare; the preparing ends when the test says so.
class PreparingAudio : public NullAudioSystem {
 public:
  // Every call returns the same future, so one set_value on `done` releases all the loads that
  // wait on it. A clip that is null is recorded as an empty name.
  std::shared_future<void> Prepare(const std::vector<AudioClipRef>& clips) override {
    std::vector<std::string> names;
    for (const AudioClipRef& clip : clips) names.push_back(clip ? clip->name : "");
    asked.push_back(names);
    return ready;
  }
  // One entry for each call of Prepare, holding the names in the order they were asked for.
  std::vector<std::vector<std::string>> asked;
  std::promise<void> done;
  // Made from `done`, so it must be declared after it: members are initialised in the order of
  // their declaration.
  std::shared_future<void> ready = done.get_future().share();
};

class EffectsAheadTest : public SceneLoadingTest {
 protected:
  EffectsAheadTest() {
    config_.is_deterministic_loading = false;  // as in a window: the load runs on its worker
    MakeEngine();
    // The engine keeps only a pointer. audio_ belongs to this class and is destroyed before the
    // base fixture, which is why the destructor resets the engine first.
    engine_->mutable_platform().audio = &audio_;
    for (const char* name : {"se_00", "se_01", "se_02"})
      WriteContent(std::string("audio/") + name + ".wav", services_test::WavOfSeconds(0.5));
    // The "se" and "se_num" values in the scenes are indexes into this list, so 2 means "se_02"
    // and 7 is beyond its end.
    WriteContent("prefabs/sound.json",
                 R"({"name": "Sound", "components": [{"type": "SoundManager", "SE_clip": ["se_00", "se_01", "se_02"]}]})");
  }
  // The channels go before the audio system they were made by.
  ~EffectsAheadTest() override { engine_.reset(); }

  // Frames until the background load is built, for at most five seconds.
  void FramesUntilBuilt(const SceneLoad& load) {
    // A progress of 0.9 means built but not yet active. The worker runs in real time, not in game
    // time, so each turn sleeps for a millisecond to let it get on.
    for (int i = 0; i < 5000 && load.progress() < 0.9f; ++i) {
      engine_->Frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FLOAT_EQ(load.progress(), 0.9f);
  }

  PreparingAudio audio_;
};

TEST_F(EffectsAheadTest, TheEffectsAScenesComponentsListAreMadeReadyBeforeItActivates) {
  WriteContent("scenes/A.json", R"({"objects": [{"prefab": "sound"}]})");
  // Each once, in the order of the tree, hidden objects too; a number beyond the list is passed over.
  WriteContent("scenes/B.json", R"({"objects": [{"prefab": "sound"},
      {"name": "Chime", "components": [{"type": "ActiveSE", "se": 2}]},
      {"name": "Hidden", "active": false, "components": [{"type": "ButtonSe", "se_num": 0}]},
      {"name": "ChimeAgain", "components": [{"type": "ActiveSE", "se": 2}]},
      {"name": "Beyond", "components": [{"type": "ButtonSe", "se_num": 7}]}]})");
  LoadScene("A");
  auto load = engine_->scenes().LoadAsync("B");
  FramesUntilBuilt(*load);
  ASSERT_FALSE(audio_.asked.empty());
  // Chime asks for 2 and Hidden for 0, ChimeAgain repeats 2, and Beyond's 7 has no clip. The last
  // call is the one checked, since loading A may have asked for something as well.
  EXPECT_THAT(audio_.asked.back(), testing::ElementsAre("se_02", "se_00"));
  RunFrames(3);
  // The build is finished but the future is not, so three more frames change nothing.
  EXPECT_EQ(engine_->scenes().active_scene_name(), "A") << "it waits for them";
  audio_.done.set_value();
  RunFrames(1);
  EXPECT_EQ(engine_->scenes().active_scene_name(), "B");
  // Only the two ActiveSE objects play by themselves; the ButtonSe ones leave no trace here.
  EXPECT_THAT(TraceOf("se"), testing::SizeIs(2)) << "both chimes play on their first frame";
}

// A drawing side whose own part of a loaded scene takes `calls` calls of MakeReady (never, at -1).
class SlowDrawingSide : public ScenePreloader {
 public:
  explicit SlowDrawingSide(int calls) : calls_(calls) {}
  void PrepareScene(const DrawList&) override {}
  void SceneActivated() override {}
  // The call is recorded before the count is compared, so it counts itself: with calls_ at 3 the
  // answers are false, false, true.
  bool MakeReady(double budget_ms) override {
    budgets.push_back(budget_ms);
    return calls_ >= 0 && static_cast<int>(budgets.size()) >= calls_;
  }
  // The budget given to each call, in milliseconds. Its size is also the number of calls so far.
  std::vector<double> budgets;

 private:
  int calls_;
};

struct DrawingSideCase {
  const char* name;
  bool is_deterministic;
  int calls;               // that the drawing side takes
  size_t frames_to_active;  // after the frame that took the build
  bool is_budget_small;    // each call was given a small part of a frame
};

class DrawingSideTest : public SceneLoadingTest, public ::testing::WithParamInterface<DrawingSideCase> {};

TEST_P(DrawingSideTest, ALoadedSceneActivatesOnceTheDrawingSideHasItReadyOrAfterHalfASecond) {
  const DrawingSideCase& c = GetParam();
  // Must be set before MakeEngine, and the preloader after it, since the preloader is given to the
  // new engine's scenes.
  config_.is_deterministic_loading = c.is_deterministic;
  MakeEngine();
  // Shared with the engine, so the test can still read the budgets after the scene has activated.
  auto drawing = std::make_shared<SlowDrawingSide>(c.calls);
  engine_->scenes().set_preloader(drawing);
  WriteContent("scenes/A.json", R"({"objects": [{"name": "OnlyInA"}]})");
  WriteContent("scenes/B.json", R"({"objects": [{"name": "OnlyInB"}]})");
  LoadScene("A");
  auto load = engine_->scenes().LoadAsync("B");
  // The same loop serves both modes: with deterministic loading no worker is waited for, otherwise
  // it gives the worker real time between frames.
  for (int i = 0; i < 5000 && load->progress() < 0.9f; ++i) {
    engine_->Frame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FLOAT_EQ(load->progress(), 0.9f);
  // Counts the frames between the finished build and the swap. The loop stops at 100, so a load
  // that never activates fails the comparison below instead of hanging.
  size_t frames = 0;
  while (frames < 100 && engine_->scenes().active_scene_name() != "B") RunFrames(1), ++frames;
  EXPECT_EQ(frames, c.frames_to_active);
  EXPECT_EQ(drawing->budgets.size(), c.is_deterministic ? 1u : c.frames_to_active) << "one call a frame until it is ready";
  // A frame at 60 a second lasts about 16.7 ms, so a budget of 17 or more is at least a whole
  // frame. Only the deterministic run is given that much, as it has to finish in one call.
  for (double budget : drawing->budgets) EXPECT_EQ(budget < 17, c.is_budget_small) << budget;
}

// The drawing side that is never ready is given up after 30 frames of 1/60 s, which is half a
// second, and the scene activates without it. The others activate on the frame whose call returns
// true.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawingSideTest,
    ::testing::Values(DrawingSideCase{"ReadyAtOnce", false, 1, 1, true}, DrawingSideCase{"ReadyAfterThreeFrames", false, 3, 3, true},
                      DrawingSideCase{"NeverReadyGivesUpAfterThirtyFrames", false, -1, 30, true},
                      DrawingSideCase{"DeterministicRunsDoItAllInOneFrame", true, 1, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneLoadingTest, AMissingPictureWarnsButLoads) {
  WriteContent("scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Image", "sprite": "ui/none"}]}]})");
  LoadScene("S");
  // LoadScene has already succeeded here: a missing picture is a warning that names the sprite,
  // unlike a missing prefab, which stops the load.
  EXPECT_THAT(engine_->scenes().last_warnings(), testing::ElementsAre(HasSubstr("ui/none")));
}

TEST_F(SceneLoadingTest, ButtonsCallOperationsWithTheirArgument) {
  WriteContent("scenes/Next.json", R"({"objects": []})");
  // The button calls an operation on its own object, through "#go", and passes "Next" to it as a
  // string. The scene of that name has to exist for the change to happen.
  WriteContent("scenes/S.json", R"({"objects": [{"name": "Go", "id": "go", "pos": [540, 960], "size": [200, 100],
    "components": [{"type": "SceneLink"}, {"type": "Button", "on_click": [{"target": "#go", "call": "SceneLink.Load", "arg": "Next"}]}]}]})");
  LoadScene("S");
  Tap("Go");
  RunFrames(2);
  EXPECT_EQ(engine_->scenes().active_scene_name(), "Next");
}

struct PathCase {
  const char* name;
  bool is_found;
};

class ResourcePathTest : public SceneLoadingTest, public testing::WithParamInterface<PathCase> {};

TEST_P(ResourcePathTest, NamesThatLeaveTheContentRootAreNotFound) {
  WriteContent("text/table.csv", "a,b,c");
  // The file really exists beside the content root, so a "not found" comes from refusing the name
  // and not from there being nothing to read.
  WriteContent("../outside-secret.csv", "secret");
  EXPECT_EQ(resources_->LoadText(GetParam().name).has_value(), GetParam().is_found) << GetParam().name;
}

// "table" and "text/table" are two accepted names for one file. "text/../table" and "text//table"
// would not leave the root but are refused as well, so a file has no further spellings.
INSTANTIATE_TEST_SUITE_P(Cases, ResourcePathTest,
                         testing::Values(PathCase{"table", true}, PathCase{"text/table", true}, PathCase{"", false},
                                         PathCase{"../outside-secret", false}, PathCase{"text/../table", false},
                                         PathCase{"/etc/passwd", false}, PathCase{"text\\table", false},
                                         PathCase{"text//table", false}, PathCase{"missing", false}),
    [](const auto& info) { return SpeltName(info.param.name); });

// Every kind of resource keeps to the content root: names with "..", absolute names, very long
// names, and links inside the content that lead outside it all read as not found.
TEST_F(SceneLoadingTest, NoKindOfResourceIsReadFromOutsideTheContentRoot) {
  namespace fs = std::filesystem;
  WriteContent("../outside/secret.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>");
  WriteContent("../outside/Secret.json", R"({"objects": [{"name": "Secret"}]})");
  WriteContent("../outside/secret.csv", "a,b,c");
  // Resolved to an absolute path without "..", so the links below work from any directory and the
  // same path can serve as an absolute name in the list.
  const fs::path outside = fs::weakly_canonical(content_dir_ / ".." / "outside");
  // Creating a link does not create its parent directories, so they have to exist first.
  for (const char* dir : {"sprites", "scenes", "prefabs", "text"}) fs::create_directories(content_dir_ / dir);
  fs::create_symlink(outside / "secret.svg", content_dir_ / "sprites" / "link.svg");
  fs::create_symlink(outside / "Secret.json", content_dir_ / "scenes" / "Link.json");
  fs::create_symlink(outside / "Secret.json", content_dir_ / "prefabs" / "link.json");
  fs::create_symlink(outside / "secret.csv", content_dir_ / "text" / "link.csv");
  // A link to a directory: "out/secret" has no ".." and no link as its last part, yet it leads
  // outside. Checking only the name or only the file itself would miss it.
  fs::create_directory_symlink(outside, content_dir_ / "sprites" / "out");

  // 400 parts of 11 characters and one more make 4401, too long for a path on common systems,
  // while the 5000 letters further down are too long for a single file name. The file system
  // reports errors for such names, and a lookup must turn them into "not found" and not throw.
  std::string long_name;
  for (int i = 0; i < 400; ++i) long_name += "abcdefghij/";
  long_name += "x";
  const std::vector<std::string> names = {"link", "Link", "out/secret", "../outside/secret", "../outside/Secret",
                                          (outside / "secret").string(), long_name, std::string(5000, 'a')};
  // Each name is tried with every kind of resource. The spellings differ in case because the scene
  // files are capitalised and the others are not.
  for (const auto& name : names) {
    EXPECT_FALSE(resources_->FindSprite(name)) << name.substr(0, 60);
    EXPECT_FALSE(resources_->FindScene(name)) << name.substr(0, 60);
    EXPECT_FALSE(resources_->FindPrefab(name)) << name.substr(0, 60);
    EXPECT_FALSE(resources_->LoadText(name)) << name.substr(0, 60);
  }
  // The same refusal as seen by a scene load: a linked scene or prefab stops it with the usual
  // "not found" message.
  EXPECT_THAT(LoadSceneError("Link"), HasSubstr("not found"));
  WriteContent("scenes/UsesLinks.json", R"({"objects": [{"prefab": "link"}]})");
  EXPECT_THAT(LoadSceneError("UsesLinks"), HasSubstr("prefab \"link\" not found"));
  WriteContent("scenes/Pictures.json", R"({"objects": [{"name": "A", "components": [{"type": "Image", "sprite": "../outside/secret"}]},
    {"name": "B", "components": [{"type": "Image", "sprite": "out/secret"}]}]})");
  LoadScene("Pictures");
  // One warning for each picture, the one reached by ".." and the one reached through the
  // directory link, while the scene itself loads.
  EXPECT_EQ(engine_->scenes().last_warnings().size(), 2u);
  // The directory lies beside the content directory and not in it, so the test removes it itself.
  fs::remove_all(outside);
}

}  // namespace
}  // namespace pb
