// The solver searches every state of a stage: it finds the shortest clear, reports a soft-lock with
// the road into it, exits 1 when a stage cannot be cleared, and counts one state however
// independent taps were ordered.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "app/script_runner.h"
#include "app/solve_command.h"
#include "app/stage_solver.h"
#include "support/solver_rooms.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

// The solver's test rooms as a content folder of their own (support/solver_rooms.h).
class SolverFixture : public testing::Test {
 protected:
  static void SetUpTestSuite() { root_ = MakeSolverRoomsContent("pb-solver"); }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  static SolveResult Solve(const std::string& scene) {
    SolverSettings settings;
    settings.scene = scene;
    settings.content_dir = root_.string();
    return SolveStage(settings);
  }

  static std::vector<std::string> Paths(const std::vector<SolverMove>& road) {
    std::vector<std::string> paths;
    for (const auto& move : road) paths.push_back(move.path);
    return paths;
  }

  static fs::path root_;
};

fs::path SolverFixture::root_;

TEST_F(SolverFixture, AnItemUsedUpOnTheWrongObjectIsASoftLockReportedWithItsRoad) {
  SolveResult r = Solve("Stage91");
  ASSERT_EQ(r.error, "");
  ASSERT_TRUE(r.is_finished);
  ASSERT_GE(r.shortest_clear, 0);
  EXPECT_EQ(Paths(r.RoadTo(r.shortest_clear)),
            (std::vector<std::string>{"Room/Key", "StageUI/MessageBox", "StageUI/Bottom/Inventory/0", "Room/Door",
                                      "StageUI/MessageBox"}));
  ASSERT_EQ(r.softlocks.size(), 1u);
  EXPECT_EQ(Paths(r.RoadTo(r.softlocks[0])),
            (std::vector<std::string>{"Room/Key", "StageUI/MessageBox", "StageUI/Bottom/Inventory/0", "Room/Drain"}));
  EXPECT_TRUE(r.HasProblem());
  std::ostringstream line;
  PrintSolveLine(r, line);
  EXPECT_NE(line.str().find("SOFT-LOCKS: 1 ways in"), std::string::npos) << line.str();
  EXPECT_NE(line.str().find("soft-lock after 4 moves: Room/Key, StageUI/MessageBox"), std::string::npos) << line.str();
}

// The search leaves the hand out of a state and works out what an item in hand changes: a tap
// on a target that works with an empty hand must still be tried with each item held.
TEST_F(SolverFixture, ASoftLockThatNeedsAnItemInHandIsFound) {
  SolveResult r = Solve("Stage81");
  ASSERT_TRUE(r.IsComplete()) << r.error;
  ASSERT_GE(r.shortest_clear, 0);
  EXPECT_EQ(Paths(r.RoadTo(r.shortest_clear)), (std::vector<std::string>{"Room/Lever", "StageUI/MessageBox"}));
  ASSERT_EQ(r.softlocks.size(), 1u);
  EXPECT_EQ(Paths(r.RoadTo(r.softlocks[0])),
            (std::vector<std::string>{"Room/Pebble", "StageUI/MessageBox", "StageUI/Bottom/Inventory/0", "Room/Lever"}));
  EXPECT_EQ(r.states[r.softlocks[0]].held, 1);
}

TEST_F(SolverFixture, ARoomWithoutAClearExitsOne) {
  AppOptions options;
  options.solve = "Stage92";
  options.content_dir = root_.string();
  testing::internal::CaptureStdout();
  const int status = RunSolve(options);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("Stage92: NO CLEAR"), std::string::npos) << out;
}

TEST_F(SolverFixture, TwoOrdersOfIndependentTapsMeetInOneState) {
  SolveResult r = Solve("Stage93");
  ASSERT_EQ(r.error, "");
  // Left then right and right then left end in the same state: one state with both on, two ways in.
  auto id = [&](const std::string& path) {
    return static_cast<int>(std::find(r.object_paths.begin(), r.object_paths.end(), path) - r.object_paths.begin());
  };
  const int left = id("Room/LeftOn"), right = id("Room/RightOn");
  std::vector<int> both_on;
  for (size_t s = 0; s < r.states.size(); ++s) {
    const auto& on = r.states[s].on_objects;
    if (std::count(on.begin(), on.end(), left) && std::count(on.begin(), on.end(), right)) both_on.push_back(static_cast<int>(s));
  }
  ASSERT_EQ(both_on.size(), 1u);
  EXPECT_EQ(r.states[both_on[0]].kind, StateKind::kClear);
  std::set<int> ways_in;
  for (const auto& e : r.edges)
    if (e.to == both_on[0]) ways_in.insert(e.from);
  EXPECT_EQ(ways_in.size(), 2u);
}

// Writes the road out as a walkthrough that ends by checking the clear panel, and plays it through
// the script runner from a fresh session: its exit code. `stage_clock` replaces the script's own.
int PlayRoadAsScript(const SolverSettings& settings, const std::vector<SolverMove>& road,
                     const char* stage_clock = nullptr) {
  const fs::path file = fs::temp_directory_path() / ("pb-solver-road-" + std::to_string(::getpid()) + ".json");
  nlohmann::json script_json = RoadScript(settings, road, "the solver's clear");
  if (stage_clock) script_json["stage_clock"] = stage_clock;
  script_json["steps"].push_back({{"expect_active", {{"path", "StageUI/ClearPanel"}, {"value", true}}}});
  std::ofstream(file) << script_json.dump();
  Script script;
  const std::string error = ReadScript(file.string(), script);
  fs::remove(file);
  EXPECT_EQ(error, "");
  SessionSetup setup;
  setup.options.is_headless = true;
  setup.options.content_dir = settings.content_dir;
  EXPECT_EQ(ApplyScriptSetup(script, setup), "");
  GameSession session(setup);
  EXPECT_EQ(session.Start(), "");
  return RunScript(script, session);
}

TEST_F(SolverFixture, TapsTakeNoStageTimeSoTheKeyIsTakenBeforeItsTimerAndAWaitLosesIt) {
  SolverSettings settings;
  settings.scene = "Stage94";
  settings.content_dir = root_.string();
  SolveResult r = SolveStage(settings);
  ASSERT_TRUE(r.IsComplete()) << r.error;
  ASSERT_GE(r.shortest_clear, 0);
  const auto road = r.RoadTo(r.shortest_clear);
  EXPECT_EQ(Paths(road), (std::vector<std::string>{"Room/Key", "StageUI/MessageBox", "StageUI/Bottom/Inventory/0",
                                                   "Room/Door", "StageUI/MessageBox"}));
  // Waiting at once, or with the door's line open, or after reading it: each way in is a wait.
  ASSERT_FALSE(r.softlocks.empty());
  for (int lock : r.softlocks) EXPECT_EQ(r.RoadTo(lock).back().kind, SolverMove::Kind::kWait);
  EXPECT_EQ(r.RoadTo(r.softlocks[0]).size(), 1u);
  EXPECT_EQ(PlayRoadAsScript(settings, road), 0) << "the script holds the stage clock as the solver did";
  testing::internal::CaptureStderr();
  EXPECT_EQ(PlayRoadAsScript(settings, road, "runs"), 1) << "with the clock running, the key is gone before the tap";
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Room/Key"), std::string::npos);
}

TEST(StageSolver, FindsTheShortestClearOfStageOneAndItsRoadPlaysAsAWalkthrough) {
  SolverSettings settings;
  settings.scene = "Stage1";
  SolveResult r = SolveStage(settings);
  ASSERT_EQ(r.error, "");
  ASSERT_TRUE(r.is_finished);
  EXPECT_TRUE(r.softlocks.empty());
  ASSERT_GE(r.shortest_clear, 0);
  // The coin from the pot turns the clock's screw; the memo is not needed.
  const std::vector<std::string> expected = {
      "StageUI/MessageBox", "Room/Plant", "StageUI/MessageBox", "Room/Plant", "StageUI/MessageBox", "Room/Plant",
      "StageUI/MessageBox", "StageUI/Bottom/Inventory/0", "Room/Clock", "StageUI/MessageBox",
      "StageUI/Bottom/Inventory/0", "Room/Chest", "StageUI/MessageBox", "StageUI/Bottom/Inventory/0", "Room/Door",
      "StageUI/MessageBox"};
  const auto road = r.RoadTo(r.shortest_clear);
  std::vector<std::string> paths;
  for (const auto& move : road) paths.push_back(move.path);
  EXPECT_EQ(paths, expected);
  ASSERT_EQ(r.gameovers.size(), 2u);
  EXPECT_EQ(r.states[r.gameovers[1]].depth, 10);
  // Every state with each thing in hand, as many as a search that told the hands apart found.
  EXPECT_EQ(r.nodes_reached, 375);

  // Written out as a walkthrough, the road clears the stage.
  EXPECT_EQ(PlayRoadAsScript(settings, road), 0);
}

// Stages whose clear waits for timed events (an event's delay, a motion, a blink) among taps.
class TimedStageRoad : public testing::TestWithParam<const char*> {};

// Taps take no stage time, so the search is whole and every road arrives where it did; the script
// holds the stage clock as the solver did and lets it run only in its waits.
TEST_P(TimedStageRoad, IsWholeAndItsShortestClearWaitsAndReplaysThroughTheScriptRunner) {
  SolverSettings settings;
  settings.scene = GetParam();
  SolveResult r = SolveStage(settings);
  ASSERT_TRUE(r.IsComplete()) << r.error << " unreplayable " << r.unreplayable << " unconfirmed " << r.unconfirmed;
  ASSERT_GE(r.shortest_clear, 0);
  const auto road = r.RoadTo(r.shortest_clear);
  EXPECT_TRUE(std::any_of(road.begin(), road.end(), [](const SolverMove& m) { return m.kind == SolverMove::Kind::kWait; }));
  EXPECT_EQ(RoadScript(settings, road, "")["stage_clock"], "held");
  EXPECT_EQ(PlayRoadAsScript(settings, road), 0);
}

INSTANTIATE_TEST_SUITE_P(Stages, TimedStageRoad, testing::Values("Stage6", "Stage19"));

}  // namespace
}  // namespace pb
