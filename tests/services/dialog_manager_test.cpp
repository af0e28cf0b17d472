/*
 * Checks the shared dialog, the loading overlay and the scene change, using the real services
 * prefab. ShowDialog keeps one callback, and a button closes the panel and hands that callback its
 * number through ResultGet. GoScene is a sequence that a component of the current scene runs,
 * while the manager and its overlay live on across scenes. The tests read the end state from the
 * objects and the order of steps from the trace, where an earlier index means an earlier event.
 */
#include "services/dialog_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "services/ad_manager.h"
#include "services/services_test_content.h"
#include "services/sound_manager.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

constexpr const char* kPanel = "Services/Dialog/Panel";
constexpr const char* kOk = "Services/Dialog/Panel/Ok";
constexpr const char* kCancel = "Services/Dialog/Panel/Cancel";
constexpr const char* kLoading = "Services/Dialog/Loading";

class DialogManagerTest : public EngineFixture {
 protected:
  DialogManagerTest() { CopyRealContent("prefabs/services.json"); }

  // Looked up on each call and dereferenced unchecked, so a manager must exist. The pb:: is needed
  // because the fixture's own Find, which takes a path, hides the free function.
  DialogManager& dialogs() { return *pb::Find<DialogManager>(*engine_); }
  bool IsOn(const std::string& path) { return Find(path).IsActiveInHierarchy(); }
  std::string TextAt(const std::string& path) { return Find(path).GetComponent<Text>()->text; }
};

// The real services prefab over a scene with a wide button of its own, under the dialog's buttons.
class DialogTest : public DialogManagerTest {
 protected:
  DialogTest() {
    WriteContent("scenes/S.json", R"({"objects": [
      {"prefab": "services", "id": "services"},
      {"name": "Canvas", "pos": [540, 960], "size": [1080, 1920], "children": [
        {"name": "Under", "pos": [-400, 150], "size": [200, 400], "components": [{"type": "Image"}, {"type": "Button"}]}
      ]}]})");
    LoadScene("S");
    RunFrames(1);
    Find("Canvas/Under").GetComponent<Button>()->AddListener([this] { ++under_clicks; });
  }

  // Gives a callback that appends each answer to results, so a second call shows up as a second
  // entry and a missing one as an empty list.
  std::function<void(int)> Record() {
    return [this](int i) { results.push_back(i); };
  }

  int under_clicks = 0;
  std::vector<int> results;
};

TEST_F(DialogTest, ThePrefabStartsWithTheDialogAndTheOverlayOff) {
  EXPECT_FALSE(IsOn(kPanel));
  EXPECT_FALSE(IsOn(kLoading));
  EXPECT_EQ(Find("Services").sort_order, 100);
}

// Pairs a button with the number it must pass on: 0 for Ok, 1 for Cancel.
struct AnswerCase {
  const char* button;
  int result;
};

class DialogAnswers : public DialogTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DialogAnswers, TheButtonClosesThePanelAndPassesItsNumber) {
  dialogs().ShowDialog("Buy it?", "Yes", "No", Record());
  EXPECT_TRUE(IsOn(kPanel));
  EXPECT_EQ(TextAt("Services/Dialog/Panel/Message"), "Buy it?");
  EXPECT_EQ(TextAt("Services/Dialog/Panel/Ok/Label"), "Yes");
  EXPECT_EQ(TextAt("Services/Dialog/Panel/Cancel/Label"), "No");
  ASSERT_TRUE(IsOn(kCancel));

  Tap(GetParam().button);

  EXPECT_FALSE(IsOn(kPanel));
  // Comparing the whole list also proves that the callback ran exactly once.
  EXPECT_EQ(results, (std::vector<int>{GetParam().result}));
  ASSERT_EQ(TraceOf("dialog_result").size(), 1u);
  EXPECT_EQ(TraceOf("dialog_result")[0]["result"], GetParam().result);
}

// The lambda names the cases, so they appear as Confirm and Cancel and not as 0 and 1.
INSTANTIATE_TEST_SUITE_P(DialogManager, DialogAnswers,
                         ::testing::Values(AnswerCase{kOk, 0}, AnswerCase{kCancel, 1}),
                         [](const auto& info) { return info.param.result == 0 ? "Confirm" : "Cancel"; });

// An empty cancel text is how a caller asks for a dialog with one button. Ok still answers 0.
TEST_F(DialogTest, AnEmptyCancelTextGivesOneButtonThatAnswersZero) {
  dialogs().ShowDialog("Sold out.", "OK", "", Record());
  EXPECT_TRUE(IsOn(kOk));
  EXPECT_FALSE(IsOn(kCancel));
  Tap(kOk);
  EXPECT_EQ(results, (std::vector<int>{0}));
}

TEST_F(DialogTest, AOneButtonDialogAfterATwoButtonOneHidesCancelAndLeavesItsCaption) {
  dialogs().ShowDialog("Buy it?", "Yes", "No", Record());
  dialogs().ShowDialog("Thanks!", "OK", "", Record());
  EXPECT_FALSE(IsOn(kCancel));
  EXPECT_EQ(TextAt("Services/Dialog/Panel/Message"), "Thanks!");
  // The caption is only hidden with its button, not cleared. A dialog with two buttons writes it
  // again.
  EXPECT_EQ(TextAt("Services/Dialog/Panel/Cancel/Label"), "No");
}

TEST_F(DialogTest, TheDialogIsTracedWithItsTexts) {
  dialogs().ShowDialog("Buy it?", "Yes", "No", Record());
  auto lines = TraceOf("dialog");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["mess"], "Buy it?");
  EXPECT_EQ(lines[0]["ok"], "Yes");
  EXPECT_EQ(lines[0]["cancel"], "No");
}

TEST_F(DialogTest, ThePanelIsOffBeforeTheCallbackRunsSoTheCallbackCanOpenTheNextDialog) {
  bool was_panel_on = true;
  std::vector<int> second;
  // The callback opens another dialog from inside the first one's answer. If the panel were closed
  // after the callback instead of before it, the new dialog would vanish at once.
  dialogs().ShowDialog("Buy it?", "Yes", "No", [&](int) {
    was_panel_on = IsOn(kPanel);
    dialogs().ShowDialog("Bought.", "OK", "", [&](int i) { second.push_back(i); });
  });
  Tap(kOk);

  EXPECT_FALSE(was_panel_on);
  EXPECT_TRUE(IsOn(kPanel));
  EXPECT_EQ(TextAt("Services/Dialog/Panel/Message"), "Bought.");
  Tap(kOk);
  EXPECT_EQ(second, (std::vector<int>{0}));
}

// There is room for one callback and no queue. Code that waits for the first dialog's answer gets
// none, not even a cancel.
TEST_F(DialogTest, ASecondDialogReplacesTheFirstWhoseCallbackNeverRuns) {
  std::vector<int> first;
  dialogs().ShowDialog("One", "OK", "No", [&](int i) { first.push_back(i); });
  dialogs().ShowDialog("Two", "OK", "No", Record());
  Tap(kCancel);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(results, (std::vector<int>{1}));
}

TEST_F(DialogTest, TheCallbackStaysStoredAfterTheAnswer) {
  dialogs().ShowDialog("Buy it?", "Yes", "No", Record());
  Tap(kOk);
  // An answer does not clear the stored callback, so a direct call after the dialog has closed
  // runs it again and adds the 1.
  dialogs().ResultGet(1);
  EXPECT_EQ(results, (std::vector<int>{0, 1}));
}

TEST_F(DialogTest, ResultGetWithoutACallbackOnlyClosesThePanel) {
  // The panel is switched on by hand, so that no callback has been stored when ResultGet runs.
  Find(kPanel).SetActive(true);
  dialogs().ResultGet(0);
  EXPECT_FALSE(IsOn(kPanel));
}

TEST_F(DialogTest, TheOpenDialogAndTheOverlayBlockTheSceneBelow) {
  dialogs().ShowDialog("Buy it?", "Yes", "No", Record());
  Tap("Canvas/Under");  // lies under the dimmed background, beside the dialog
  EXPECT_EQ(under_clicks, 0);
  // Closes the dialog without a tap, which leaves the overlay as the only thing that can block the
  // next one.
  dialogs().ResultGet(1);

  dialogs().Loading(true);
  EXPECT_TRUE(IsOn(kLoading));
  Tap("Canvas/Under");
  EXPECT_EQ(under_clicks, 0);

  dialogs().Loading(false);
  EXPECT_FALSE(IsOn(kLoading));
  // The same tap now gets through. Without this check the two zeros above could also come from a
  // tap that misses the button.
  Tap("Canvas/Under");
  EXPECT_EQ(under_clicks, 1);
}

TEST_F(DialogTest, ButtonsCanSwitchTheOverlayThroughTheRegisteredOperation) {
  // Finds the operation by type and name in the registry, the way scene data names a call, and
  // runs it with a boxed argument.
  const OperationInfo* loading = registry_.Find("DialogManager")->FindOperation("Loading");
  ASSERT_NE(loading, nullptr);
  loading->call(dialogs(), OpArg(true));
  EXPECT_TRUE(IsOn(kLoading));
}

// ---- persistence ----

TEST_F(DialogTest, TheOverlaySwitchedOnInOneSceneCanBeSwitchedOffInTheNext) {
  // The pointer is kept to show that the same manager survives the load, although the next scene
  // brings its own services. A replaced manager would come with an overlay that is off.
  DialogManager* first = &dialogs();
  dialogs().Loading(true);
  WriteContent("scenes/Next.json", services_test::kServicesOnlyScene);
  LoadScene("Next");
  RunFrames(2);

  EXPECT_EQ(pb::Find<DialogManager>(*engine_), first);
  EXPECT_TRUE(IsOn(kLoading));
  pb::Find<DialogManager>(*engine_)->Loading(false);
  EXPECT_FALSE(IsOn(kLoading));
}

TEST_F(DialogTest, ASecondManagerArrivingWithALaterSceneDestroysItsOwnObject) {
  DialogManager* first = &dialogs();
  // This object holds nothing but a second manager. The manager that was there first stays, and
  // the newcomer removes the object it sits on.
  WriteContent("scenes/Next.json", R"({"objects": [
    {"name": "Extra", "components": [{"type": "DialogManager"}]}]})");
  LoadScene("Next");
  // Destruction is deferred: right after the load the object is only marked, and a frame later it
  // can no longer be found.
  EXPECT_TRUE(Find("Extra").is_pending_destroy());
  RunFrames(1);
  EXPECT_EQ(engine_->FindPath("Extra"), nullptr);
  EXPECT_EQ(pb::Find<DialogManager>(*engine_), first);
}

// ---- GoScene ----

class GoSceneTest : public DialogManagerTest {
 public:
  // The members are public because the functions in OverlapCase call them from outside the class.
  // Both scenes hold the services prefab, so arriving in B also brings a second copy that has to
  // go.
  GoSceneTest() {
    WriteContent("scenes/A.json", R"({"objects": [{"prefab": "services", "id": "services"},
      {"name": "Caller", "components": [{"type": "Image"}]}]})");
    WriteContent("scenes/B.json", R"({"objects": [{"prefab": "services", "id": "services"},
      {"name": "Arrived", "components": [{"type": "Image"}]}]})");
  }
  // The sequence runs on a component of Caller, an object that exists only in scene A. The change
  // therefore has to be completed even when the object that started it is switched off or
  // unloaded.
  void GoFromCaller(const std::string& scene) {
    Find("Caller").GetComponent<Image>()->StartSequence(pb::Find<DialogManager>(*engine_)->GoScene(scene));
  }
  void SwitchCallerOff() { Find("Caller").SetActive(false); }
  // Gives the index of the first event with this name that also passes match, where an empty match
  // accepts any. SIZE_MAX stands for "not found" and is larger than any real index, so "a before
  // b" also holds when b is missing. Check for presence before relying on the order.
  size_t IndexOf(const std::string& event, const std::function<bool(const nlohmann::json&)>& match = nullptr) {
    for (size_t i = 0; i < trace().size(); ++i)
      if (trace()[i]["event"] == event && (!match || match(trace()[i]))) return i;
    return SIZE_MAX;
  }
  size_t SceneIndex(const std::string& name) {
    return IndexOf("scene", [&](const nlohmann::json& l) { return l["name"] == name; });
  }
};

TEST_F(GoSceneTest, TheOverlayIsOnFromTheCallAndOffOnceActivationIsAllowed) {
  LoadScene("A");
  RunFrames(1);
  GoFromCaller("B");
  // No frame has run since the call, so the overlay must come on in the part of the sequence that
  // runs at once.
  EXPECT_TRUE(IsOn(kLoading));
  EXPECT_NE(engine_->FindPath("Caller"), nullptr);

  RunFrames(3);

  EXPECT_EQ(engine_->scenes().active_scene_name(), "B");
  EXPECT_FALSE(IsOn(kLoading));
  size_t activate = IndexOf("scene_load", [](const nlohmann::json& l) { return l["action"] == "activate"; });
  size_t overlay_off = IndexOf("loading", [](const nlohmann::json& l) { return l["on"] == false; });
  ASSERT_NE(activate, SIZE_MAX);
  // The order must be activation, overlay off, then the scene event of B. A missing overlay event
  // would pass this line as SIZE_MAX but fail the next one.
  EXPECT_LT(activate, overlay_off);
  EXPECT_LT(overlay_off, SceneIndex("B"));
}

TEST_F(GoSceneTest, LoadingWaitsUntilTheStartUpSplashHasGone) {
  // The splash length is set before MakeEngine, so that the new engine is built with it.
  config_.splash_seconds = 1.0;
  MakeEngine();
  LoadScene("A");
  GoFromCaller("B");
  // 0.9 seconds lie within the splash of 1.0, so not even the load may have begun. The further 0.2
  // make 1.1 and pass its end.
  RunSeconds(0.9);
  EXPECT_EQ(IndexOf("scene_load"), SIZE_MAX);
  EXPECT_EQ(engine_->scenes().active_scene_name(), "A");
  EXPECT_TRUE(IsOn(kLoading));

  RunSeconds(0.2);
  ASSERT_NE(IndexOf("scene_load"), SIZE_MAX);
  // One second of splash at 60 frames a second puts the first load event at frame 60 or later.
  EXPECT_GE(trace()[IndexOf("scene_load")]["frame"].get<int>(), 60);
  RunFrames(3);
  EXPECT_EQ(engine_->scenes().active_scene_name(), "B");
  EXPECT_FALSE(IsOn(kLoading));
}

// Overlapping changes: whatever happens to the first, one scene comes and the overlay goes.
struct OverlapCase {
  const char* name;
  // With 0 the second event comes in the same frame as the first call.
  int frames_between;                   // after the first call, before the second event
  std::function<void(GoSceneTest&)> second;  // what happens then
  const char* arrives;                  // the scene that ends up active
};

class GoSceneOverlapTest : public GoSceneTest, public testing::WithParamInterface<OverlapCase> {};

// The ten frames are more than a plain change needs, which leaves time for a replaced load to be
// dropped and the later one to finish.
TEST_P(GoSceneOverlapTest, OneSceneComesAndTheOverlayGoes) {
  WriteContent("scenes/C.json", R"({"objects": [{"prefab": "services", "id": "services"}]})");
  LoadScene("A");
  RunFrames(1);
  GoFromCaller("B");
  RunFrames(GetParam().frames_between);
  GetParam().second(*this);
  RunFrames(10);
  EXPECT_EQ(engine_->scenes().active_scene_name(), GetParam().arrives);
  EXPECT_FALSE(IsOn(kLoading)) << "the loading overlay stayed on";
}

// The later change wins, so C arrives wherever one was asked for. Switching the caller off stops
// neither change: B still comes in the third case and C in the fourth. One frame between the
// events is short enough for scene A and its Caller to be there still.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoSceneOverlapTest,
    testing::Values(
        OverlapCase{"SecondChangeInTheSameFrame", 0, [](GoSceneTest& t) { t.GoFromCaller("C"); }, "C"},
        OverlapCase{"SecondChangeAFrameLater", 1, [](GoSceneTest& t) { t.GoFromCaller("C"); }, "C"},
        OverlapCase{"CallerSwitchedOffMidLoad", 0, [](GoSceneTest& t) { t.SwitchCallerOff(); }, "B"},
        OverlapCase{"SecondChangeFromACallerSwitchedOffAtOnce", 1,
                    [](GoSceneTest& t) {
                      t.GoFromCaller("C");
                      t.SwitchCallerOff();
                    },
                    "C"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GoSceneTest, AManagerDestroyedMidChangeLeavesTheChangeToGoOnWithoutIt) {
  LoadScene("A");
  RunFrames(1);
  GoFromCaller("B");
  // The overlay is a child of this object and goes with it, so the test can only check that the
  // scene change itself is completed.
  engine_->Destroy(Find("Services/Dialog"));
  RunFrames(1);
  ASSERT_EQ(pb::Find<DialogManager>(*engine_), nullptr);

  RunFrames(5);

  EXPECT_EQ(engine_->scenes().active_scene_name(), "B");
  EXPECT_NE(IndexOf("scene_load", [](const nlohmann::json& l) { return l["action"] == "activate"; }), SIZE_MAX);
}

TEST_F(GoSceneTest, TheNewSceneKeepsOneCopyOfEveryService) {
  LoadScene("A");
  RunFrames(1);
  // The addresses taken in scene A are compared after the change, which tells a surviving service
  // from a new one of the same type.
  SoundManager* sound = pb::Find<SoundManager>(*engine_);
  DialogManager* dialog = pb::Find<DialogManager>(*engine_);
  AdManager* ads = pb::Find<AdManager>(*engine_);
  GoFromCaller("B");
  RunFrames(5);

  ASSERT_EQ(engine_->scenes().active_scene_name(), "B");
  // One root in the keep-alive scene and none named Services in the active one: the copy that came
  // with B is gone.
  EXPECT_EQ(engine_->keep_alive_scene().roots().size(), 1u);
  EXPECT_EQ(engine_->active_scene()->RootNamed("Services"), nullptr);
  EXPECT_EQ(engine_->FindComponent<SoundManager>(), sound);
  EXPECT_EQ(engine_->FindComponent<DialogManager>(), dialog);
  EXPECT_EQ(engine_->FindComponent<AdManager>(), ads);
  // A second ad service that got as far as starting up would show here as a second initialisation.
  EXPECT_EQ(ads_->CallsOf(ScriptedNetwork::Op::kInitialize).size(), 1u);
  EXPECT_EQ(ads_->CallsOf(ScriptedNetwork::Op::kSetSdkKey).size(), 1u);
}

}  // namespace
}  // namespace pb
