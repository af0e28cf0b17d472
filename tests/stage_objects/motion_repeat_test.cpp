// Repeat_MoveandScale: two phases of fixed steps, the free hand-over to phase 2, the step without
// movement on the way back, scale changes that add.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage_objects/repeat_moveand_scale.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

class MotionRepeatTest : public EngineFixture {
 protected:
  // A button at (540, 900), scale 2, moving +10 in phase 1 and -1 in phase 2 and growing by 0.5
  // and -0.25, with the phase lengths given.
  void LoadPulse(int one, int two, bool is_active = true) {
    WriteContent("scenes/S.json", R"({"objects": [
      {"name": "Pulse", "active": )" + std::string(is_active ? "true" : "false") + R"(, "pos": [540, 900], "scale": [2, 2],
       "components": [{"type": "Repeat_MoveandScale", "PhaseOnetime": )" + std::to_string(one) +
                                         R"(, "PhaseTwotime": )" + std::to_string(two) + R"(,
         "PhaseOneXMoveSpeed": 10, "PhaseOneYMoveSpeed": 20, "PhaseOneXScaleplus": 0.5, "PhaseOneYScaleplus": 0.5,
         "PhaseTwoXMoveSpeed": -1, "PhaseTwoYMoveSpeed": -2, "PhaseTwoXScaleplus": -0.25, "PhaseTwoYScaleplus": -0.25}]}
    ]})");
    LoadScene("S");
  }
  GameObject& Pulse() { return Find("Pulse"); }
  // One frame that holds exactly one physics step.
  void Step() { engine_->Frame(engine_->time().fixed_delta); }
  // What each of `steps` physics steps did: 1 phase 1 moved, 2 phase 2 moved, 0 nothing moved.
  std::vector<int> Record(int steps) {
    std::vector<int> kinds;
    for (int i = 0; i < steps; ++i) {
      const float before = Pulse().position.x;
      Step();
      const float moved = Pulse().position.x - before;
      kinds.push_back(moved == 10 ? 1 : moved == -1 ? 2 : moved == 0 ? 0 : -99);
    }
    return kinds;
  }
};

TEST_F(MotionRepeatTest, EachPhaseMovesOnItsTimePlusOneStepsAndTheWayBackCostsAStep) {
  struct Case {
    int one, two;
    std::vector<int> cycle;
  };
  const Case cases[] = {
      {0, 0, {1, 2, 0}},
      {2, 1, {1, 1, 1, 2, 2, 0}},
      {1, 3, {1, 1, 2, 2, 2, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("PhaseOnetime " + std::to_string(c.one) + ", PhaseTwotime " + std::to_string(c.two));
    LoadPulse(c.one, c.two);
    std::vector<int> expected;
    for (int cycle = 0; cycle < 3; ++cycle) expected.insert(expected.end(), c.cycle.begin(), c.cycle.end());
    EXPECT_EQ(Record(static_cast<int>(expected.size())), expected);
    EXPECT_EQ(c.cycle.size(), static_cast<size_t>(c.one + c.two + 3));
  }
}

TEST_F(MotionRepeatTest, ScaleAndPositionChangesAddUp) {
  LoadPulse(0, 0);
  Step();  // phase 1
  EXPECT_EQ(Pulse().scale, (Vec2{2.5f, 2.5f})) << "added, not multiplied";
  EXPECT_EQ(Pulse().position, (Vec2{550, 920}));
  Step();  // phase 2
  EXPECT_EQ(Pulse().scale, (Vec2{2.25f, 2.25f}));
  EXPECT_EQ(Pulse().position, (Vec2{549, 918}));
  Step();  // back to phase 1, no movement
  EXPECT_EQ(Pulse().scale, (Vec2{2.25f, 2.25f}));
  EXPECT_EQ(Pulse().GetComponent<Repeat_MoveandScale>()->Phase, 1);
}

TEST_F(MotionRepeatTest, ItStepsAtThePhysicsRateNotTheFrameRate) {
  LoadPulse(1000, 0);
  for (int i = 0; i < 60; ++i) RunFrames(1);  // one second: 50 physics steps at the default rate
  EXPECT_EQ(Pulse().GetComponent<Repeat_MoveandScale>()->PhaseOneCount, 50);
  EXPECT_EQ(Pulse().position.x, 540 + 500);
}

TEST_F(MotionRepeatTest, ItStartsFromThePositionItHasWhenFirstSwitchedOnAndPausesWhileOff) {
  LoadPulse(5, 5, false);
  Step();
  Pulse().position = {100, 100};
  Pulse().SetActive(true);
  Step();
  EXPECT_EQ(Pulse().position, (Vec2{110, 120}));
  Pulse().SetActive(false);
  for (int i = 0; i < 10; ++i) Step();
  Pulse().SetActive(true);
  Step();
  EXPECT_EQ(Pulse().position, (Vec2{120, 140})) << "the counters stood still while it was off";
  EXPECT_EQ(Pulse().GetComponent<Repeat_MoveandScale>()->PhaseOneCount, 2);
}

}  // namespace
}  // namespace pb
