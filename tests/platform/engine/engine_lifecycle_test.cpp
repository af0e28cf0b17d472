// The engine's object lifecycle, sequences, handles and fixed steps, as the game relies on them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/demo_components.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "support/engine_fixture.h"
#include "support/test_name.h"

namespace pb {
namespace {

// Points at the running test's log_. The fixture's constructor sets it and its destructor clears
// it, and Recorder::Log drops hooks while it is null.
std::vector<std::string>* g_log = nullptr;

// Writes every hook it receives to the test's log as "name.Hook".
class Recorder : public Component {
 public:
  std::string label;
  int fixed_steps = 0;
  int updates = 0;
  // Only the label can be set from a scene. A Recorder without one still counts its updates and
  // steps, and logs its hooks with an empty prefix.
  static void Describe(TypeInfo<Recorder>& t) { t.Field("label", &Recorder::label); }
  void Log(const std::string& hook) {
    if (g_log) g_log->push_back(label + "." + hook);
  }
  void OnCreate() override { Log("OnCreate"); }
  void OnEnable() override { Log("OnEnable"); }
  void OnStart() override { Log("OnStart"); }
  // Every update is counted but only the first is logged, so the expected logs don't depend on how
  // many frames a test runs.
  void OnUpdate(double) override {
    if (updates++ == 0) Log("OnUpdate");
  }
  void OnFixedUpdate(double) override { ++fixed_steps; }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
};

// A Recorder that has its frame hooks from its base only.
class InheritingRecorder : public Recorder {
 public:
  // The type has a TypeInfo of its own, so the inherited label is registered here again. It
  // declares no hook itself, which is what the registry test needs.
  static void Describe(TypeInfo<InheritingRecorder>& t) { t.Field("label", &InheritingRecorder::label); }
};

// Counts frames in a sequence, and waits in seconds.
class Ticker : public Component {
 public:
  int ticks = 0;
  int waits_done = 0;
  // The game time at which a wait ended. The value -1 means it is still waiting, since game time
  // counts up from zero.
  double woke_at = -1;
  static void Describe(TypeInfo<Ticker>&) {}
  // The loop has no end of its own; only its owner being switched off or destroyed stops it. The
  // count comes before the wait, so starting the sequence gives one tick at once and each later
  // frame adds one.
  Sequence CountFrames() {
    while (true) {
      ++ticks;
      co_await NextFrame{};
    }
  }
  Sequence Inner() {
    co_await Seconds{0.5};
    ++waits_done;
  }
  // Waits on the stage clock but notes the game clock, so any time the stage clock was held shows
  // up in woke_at.
  Sequence WaitOnTheStageClock() {
    co_await StageSeconds{0.5};
    woke_at = engine().time().now;
  }
  Sequence WaitOneSecond() {
    co_await Seconds{0.5};
    co_await Inner();  // nested: half a second more
    woke_at = engine().time().now;
  }
  // The target of the delayed calls. It shares its counter with Inner, so a test should use one or
  // the other.
  void Ping() { ++waits_done; }
};

// Switches `target` to `to` in its next update, once.
class Switcher : public Component {
 public:
  GameObject* target = nullptr;
  bool to = true;
  static void Describe(TypeInfo<Switcher>&) {}
  // The target is cleared after use, so a test has to set it again for each switch. Which objects
  // still update in the same frame depends on whether they come before or after this one.
  void OnUpdate(double) override {
    if (target) target->SetActive(to);
    target = nullptr;
  }
};

class EngineLifecycleTest : public EngineFixture {
 protected:
  // The scenes name these types in their "type" keys, so they have to be registered before a test
  // loads its scene.
  EngineLifecycleTest() {
    registry_.Register<Recorder>("Recorder");
    registry_.Register<Ticker>("Ticker");
    registry_.Register<InheritingRecorder>("InheritingRecorder");
    registry_.Register<Switcher>("Switcher");
    g_log = &log_;
  }
  // The engine belongs to the base fixture and is destroyed after log_. Hooks that run while it
  // goes away must find a null log, not a destroyed vector.
  ~EngineLifecycleTest() override { g_log = nullptr; }
  std::vector<std::string> log_;
};

TEST_F(EngineLifecycleTest, HooksRunInOrderAndOnlyForActiveObjects) {
  WriteContent("scenes/S.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "label": "A"}],
     "children": [{"name": "B", "active": false, "components": [{"type": "Recorder", "label": "B"}]}]},
    {"name": "C", "components": [{"type": "Recorder", "label": "C"}]}]})");
  LoadScene("S");
  // B is inactive and gets no hook at all, not even OnCreate. Each object is created and enabled
  // before the next one is reached, and OnStart waits for the first frame.
  EXPECT_THAT(log_, testing::ElementsAre("A.OnCreate", "A.OnEnable", "C.OnCreate", "C.OnEnable"));
  log_.clear();
  RunFrames(1);
  // Both objects start before either one updates, so an OnUpdate may rely on the OnStart of the
  // others in its scene.
  EXPECT_THAT(log_, testing::ElementsAre("A.OnStart", "C.OnStart", "A.OnUpdate", "C.OnUpdate"));
  log_.clear();
  Find("A/B").SetActive(true);
  // Creation was put off until B first became active, and then runs inside SetActive, without
  // waiting for a frame.
  EXPECT_THAT(log_, testing::ElementsAre("B.OnCreate", "B.OnEnable"));
  log_.clear();
  Find("A").SetActive(false);  // B goes off with its parent
  EXPECT_THAT(log_, testing::ElementsAre("A.OnDisable", "B.OnDisable"));
  log_.clear();
  Find("A").SetActive(true);  // created once only
  // B was never switched off itself, only through its parent, so it comes back with A.
  EXPECT_THAT(log_, testing::ElementsAre("A.OnEnable", "B.OnEnable"));
  log_.clear();
  engine_->Destroy(Find("A"));
  EXPECT_TRUE(log_.empty()) << "destroy waits for the end of the frame";
  RunFrames(1);
  // A superset, in no fixed order: no frame has run since B was created, so its OnStart and first
  // OnUpdate may appear in this log as well.
  EXPECT_THAT(log_, testing::IsSupersetOf({"A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy"}));
  EXPECT_EQ(engine_->FindPath("A"), nullptr);
}

TEST_F(EngineLifecycleTest, FrameHooksReachTypesThatDeclareThemOrInheritThemAndTheRegistryKnowsWhichHaveNone) {
  EXPECT_TRUE(registry_.Find("Recorder")->has_update);
  // InheritingRecorder overrides nothing itself, so the flag has to take in hooks from a base
  // class. If it did not, the type would silently get no fixed steps.
  EXPECT_TRUE(registry_.Find("InheritingRecorder")->has_fixed_update);
  EXPECT_FALSE(registry_.Find("Ticker")->has_update);
  EXPECT_FALSE(registry_.Find("Ticker")->has_fixed_update);
  WriteContent("scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Ticker"}, {"type": "InheritingRecorder"}]},
    {"name": "B", "components": [{"type": "Recorder"}]}]})");
  LoadScene("S");
  RunSeconds(1);
  for (const char* path : {"A", "B"}) {
    const Recorder& recorder = *Find(path).GetComponent<Recorder>();
    // One second is 60 frames of 1/60 s, and 50 fixed steps at the default rate. On A the Recorder
    // comes after a Ticker without frame hooks, which must not cost it any calls.
    EXPECT_EQ(recorder.updates, 60) << path;
    EXPECT_EQ(recorder.fixed_steps, 50) << path;
  }
}

TEST_F(EngineLifecycleTest, AnObjectGetsNoUpdatesWhileOffAndOneSwitchedOnInAnUpdateWaitsForTheNextFrame) {
  WriteContent("scenes/S.json", R"({"objects": [{"name": "S", "components": [{"type": "Switcher"}]},
    {"name": "T", "components": [{"type": "Recorder"}]}]})");
  LoadScene("S");
  const Recorder& recorder = *Find("T").GetComponent<Recorder>();
  Switcher& switcher = *Find("S").GetComponent<Switcher>();
  RunFrames(1);
  ASSERT_EQ(recorder.updates, 1);
  struct Step {
    const char* what;
    bool is_by_hand;  // switched by the test between frames, else by the switcher ahead of it
    bool to;
    // The running total since the scene was loaded, not the updates of this one step.
    int updates_after_frame;
  };
  // The total starts at 1. Switched off, T stays at 1, and switched on by S during a frame it
  // still misses that frame. It then updates to 2, gets nothing when S switches it off ahead of
  // its turn, and reaches 3 once it is on before the frame begins.
  for (const Step& step : {Step{"off by hand", true, false, 1}, Step{"on in the switcher's update", false, true, 1},
                           Step{"on since the last frame", true, true, 2}, Step{"off in the switcher's update", false, false, 2},
                           Step{"on by hand", true, true, 3}}) {
    if (step.is_by_hand) {
      Find("T").SetActive(step.to);
    } else {
      switcher.target = &Find("T");
      switcher.to = step.to;
    }
    RunFrames(1);
    EXPECT_EQ(recorder.updates, step.updates_after_frame) << step.what;
  }
}

TEST_F(EngineLifecycleTest, AComponentIsFoundByItsOwnTypeOrABaseOfItAndNeverByAnother) {
  WriteContent("scenes/S.json", R"({"objects": [{"name": "Base", "components": [{"type": "Ticker"}, {"type": "Recorder"}]},
    {"name": "Derived", "components": [{"type": "Ticker"}, {"type": "InheritingRecorder"}]}]})");
  LoadScene("S");
  struct Ask {
    const char* path;
    std::function<const Component*(const GameObject&)> find;
    // Asking for a base type can return a derived component, so the test compares the name of the
    // actual type: asking Derived for a Recorder gives "InheritingRecorder".
    const char* expected;  // the type name of the component found, or "" for none
  };
  const std::vector<Ask> asks = {
      {"Base", [](const GameObject& o) { return o.GetComponent<Recorder>(); }, "Recorder"},
      {"Base", [](const GameObject& o) { return o.GetComponent<InheritingRecorder>(); }, ""},
      {"Derived", [](const GameObject& o) { return o.GetComponent<Recorder>(); }, "InheritingRecorder"},
      {"Derived", [](const GameObject& o) { return o.GetComponent<InheritingRecorder>(); }, "InheritingRecorder"},
      {"Derived", [](const GameObject& o) { return o.GetComponent<Ticker>(); }, "Ticker"},
      {"Derived", [](const GameObject& o) { return o.GetComponent<Switcher>(); }, ""},
  };
  for (int round = 0; round < 2; ++round)  // the second time from what was learnt the first
    for (const Ask& ask : asks) {
      const Component* found = ask.find(Find(ask.path));
      EXPECT_EQ(found ? found->type_name() : "", ask.expected) << ask.path << ", round " << round;
    }
}

TEST_F(EngineLifecycleTest, HandlesReadEmptyOnceTheTargetIsDestroyed) {
  WriteContent("scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]}]})");
  LoadScene("S");
  Handle<GameObject> object = Find("A").handle();
  // A handle to the component itself, to show that destroying the object empties the handles to
  // its components too.
  Handle<Recorder> component(Find("A").GetComponent<Recorder>());
  engine_->Destroy(*object);
  EXPECT_TRUE(object) << "still there until the end of the frame";
  RunFrames(1);
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_EQ(component.Get(), nullptr);
}

TEST_F(EngineLifecycleTest, SequencesEndSilentlyWithTheirOwnerAndNeverResume) {
  WriteContent("scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Ticker"}]}]})");
  LoadScene("S");
  auto* ticker = Find("A").GetComponent<Ticker>();
  ticker->StartSequence(ticker->CountFrames());
  EXPECT_EQ(ticker->ticks, 1) << "a sequence runs at once up to its first wait";
  RunFrames(3);
  // One tick from the start and one for each of the three frames.
  EXPECT_EQ(ticker->ticks, 4);
  Find("A").SetActive(false);
  RunFrames(3);
  Find("A").SetActive(true);
  RunFrames(3);
  EXPECT_EQ(ticker->ticks, 4) << "switching off ended the sequence for good";

  ticker->StartSequence(ticker->CountFrames());
  // The ticker pointer dangles once the first of these frames ends, so the test reads nothing from
  // it afterwards.
  engine_->Destroy(Find("A"));
  RunFrames(3);  // the frame is destroyed with its owner, nothing resumes it
}

TEST_F(EngineLifecycleTest, WaitsCountGameSecondsAndNestedSequencesRunToTheirEnd) {
  WriteContent("scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Ticker"}]}]})");
  LoadScene("S");
  auto* ticker = Find("A").GetComponent<Ticker>();
  ticker->StartSequence(ticker->WaitOneSecond());
  // 59 frames are about 0.983 s, just short of the two half-second waits. The wake is due on frame
  // 60; a frame lost on entering or leaving the nested sequence would make it later.
  RunFrames(59);
  EXPECT_EQ(ticker->woke_at, -1);
  RunFrames(1);
  EXPECT_NEAR(ticker->woke_at, 1.0, 1e-9) << "exactly 60 frames of 1/60 s";
  EXPECT_EQ(ticker->waits_done, 1);
}

TEST_F(EngineLifecycleTest, AHeldStageClockStopsThePuzzlesTimersWhileTheGameClockRunsOn) {
  WriteContent("scenes/S.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Ticker"}]},
    {"name": "Spark", "components": [{"type": "AfterDeath", "deathtime": 0.5}]}]})");
  LoadScene("S");
  auto* ticker = Find("A").GetComponent<Ticker>();
  ticker->StartSequence(ticker->WaitOnTheStageClock());
  Ticker* game_clock = &engine_->CreateObject("B").AddComponent<Ticker>();
  game_clock->StartSequence(game_clock->WaitOneSecond());
  // Held before any frame has run, so stage_now must stay at exactly 0.
  engine_->SetStageClockHeld(true);
  RunSeconds(2);
  EXPECT_NEAR(game_clock->woke_at, 1.0, 1e-9) << "a wait on the game clock comes as ever";
  EXPECT_EQ(ticker->woke_at, -1) << "a wait on the stage clock does not";
  EXPECT_NE(engine_->FindPath("Spark"), nullptr) << "nor does a lifetime run out";
  EXPECT_EQ(engine_->time().stage_now, 0);

  engine_->SetStageClockHeld(false);
  // 29 frames are about 0.483 s of the stage wait and the 30th completes it. The game clock then
  // reads the 2 s held plus 0.5 s, which gives 2.5.
  RunFrames(29);
  EXPECT_EQ(ticker->woke_at, -1);
  RunFrames(1);
  EXPECT_NEAR(ticker->woke_at, 2.5, 1e-9) << "let go, it counts on from where it stood";
  RunFrames(1);
  EXPECT_EQ(engine_->FindPath("Spark"), nullptr);
}

TEST_F(EngineLifecycleTest, NeverHeldTheStageClockIsTheGameClockToTheBit) {
  WriteContent("scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Ticker"}]}]})");
  LoadScene("S");
  for (int n = 0; n < 1000; ++n) {
    // Every seventh frame is twice as long, so the sums pick up rounding. Exact equality then
    // holds only if both clocks are advanced alike, not if one is worked out from the other in
    // some near-equal way.
    engine_->Frame(n % 7 == 0 ? 1.0 / 30 : 1.0 / 60);
    ASSERT_EQ(engine_->time().stage_now, engine_->time().now);
    ASSERT_EQ(engine_->time().stage_delta, engine_->time().delta);
  }
}

TEST_F(EngineLifecycleTest, DelayedCallsSurviveSwitchingOffButNotDestruction) {
  WriteContent("scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Ticker"}]}]})");
  LoadScene("S");
  auto* ticker = Find("A").GetComponent<Ticker>();
  // Unlike a sequence, a delayed call is not ended by switching its object off: the ping still
  // comes after 0.5 s with A inactive.
  ticker->Invoke(&Ticker::Ping, 0.5);
  Find("A").SetActive(false);
  RunSeconds(0.5);
  EXPECT_EQ(ticker->waits_done, 1);
  ticker->Invoke(&Ticker::Ping, 0.5);
  engine_->Destroy(Find("A"));
  RunSeconds(1);  // would touch a freed component if it ran
}

struct FixedStepCase {
  double steps_per_second;
  int frames;
  // The frames' length in seconds times the rate: 120 frames of 1/60 s are 2 s, which at 50 steps
  // a second gives 100.
  int expected;
};

class FixedStepTest : public EngineLifecycleTest, public testing::WithParamInterface<FixedStepCase> {};

TEST_P(FixedStepTest, FixedStepsFollowTheConfiguredRate) {
  // The rate has to be set before MakeEngine, and the scene loaded after it, so that the Recorder
  // runs in an engine made with this rate.
  config_.fixed_steps_per_second = GetParam().steps_per_second;
  MakeEngine();
  WriteContent("scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]}]})");
  LoadScene("S");
  RunFrames(GetParam().frames);
  EXPECT_EQ(Find("A").GetComponent<Recorder>()->fixed_steps, GetParam().expected);
}

// The rates cover frames with no step (30 a second), frames with more than one (100 a second), and
// 50 a second, where six frames share five steps.
INSTANTIATE_TEST_SUITE_P(Rates, FixedStepTest,
                         testing::Values(FixedStepCase{50, 60, 50}, FixedStepCase{50, 120, 100},
                                         FixedStepCase{100, 60, 100}, FixedStepCase{30, 60, 30}),
    [](const auto& info) { return std::to_string(static_cast<int>(info.param.steps_per_second)) + "StepsPerSecondOver" + std::to_string(info.param.frames) + "Frames"; });

TEST_F(EngineLifecycleTest, ATemplateCopyPointsIntoItselfAndKeepsOutsideReferences) {
  WriteContent("scenes/S.json", R"({"objects": [
    {"name": "Outside", "id": "outside"},
    {"name": "Template", "id": "tpl", "active": false, "components": [
        {"type": "ObjectSwitch", "objects": ["#icon", "#outside"]}],
     "children": [{"name": "Icon", "id": "icon", "components": [{"type": "Image", "sprite": "items/key"}]}]},
    {"name": "List"}]})");
  LoadScene("S");
  // The template is inactive, so the copy is switched on by hand below, as a list would do with
  // its rows.
  GameObject& copy = engine_->Instantiate(Find("Template"), &Find("List"));
  copy.SetActive(true);
  auto* sw = copy.GetComponent<ObjectSwitch>();
  ASSERT_EQ(sw->objects.size(), 2u);
  // "#icon" lies inside the template, so the copy refers to its own Icon. "#outside" lies beyond
  // it and still means the one original object.
  EXPECT_EQ(sw->objects[0].Get(), copy.ChildNamed("Icon"));
  EXPECT_EQ(sw->objects[1].Get(), &Find("Outside"));
  EXPECT_EQ(copy.ChildNamed("Icon")->GetComponent<Image>()->sprite.name, "items/key");
  // A number in a path is a child's index, so "List/0" is the first child of List, whatever its
  // name.
  EXPECT_EQ(&Find("List/0"), &copy);
}

TEST_F(EngineLifecycleTest, BringToFrontMovesAnObjectToTheEndOfItsSiblings) {
  WriteContent("scenes/S.json", R"({"objects": [{"name": "P", "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]}]})");
  LoadScene("S");
  Find("P/A").SetAsLastSibling();
  // A, B, C becomes B, C, A. The paths use indexes because a lookup by name would not show the
  // order.
  EXPECT_EQ(Find("P/0").name(), "B");
  EXPECT_EQ(Find("P/2").name(), "A");
}

TEST_F(EngineLifecycleTest, TagsFindOnlyActiveObjects) {
  WriteContent("scenes/S.json", R"({"objects": [
    {"name": "A", "tag": "GameController"}, {"name": "B", "tag": "GameController", "active": false}]})");
  LoadScene("S");
  EXPECT_EQ(engine_->FindAllWithTag("GameController").size(), 1u);
  EXPECT_EQ(engine_->FindWithTag("GameController"), &Find("A"));
}

}  // namespace
}  // namespace pb
