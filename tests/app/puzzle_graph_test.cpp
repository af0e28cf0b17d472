// The puzzle graph says what every road to an event has in common: an event that either of two
// earlier events allows needs an "either of" group, not the one on the shortest road, so that
// neither looks like a dead end; and its labels name items in the chosen language.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/puzzle_graph.h"
#include "app/stage_solver.h"
#include "support/solver_rooms.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

// The solver's test rooms as a content folder of their own (support/solver_rooms.h).
class PuzzleGraphTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { root_ = MakeSolverRoomsContent("pb-graph"); }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  static SolveResult Solve(const std::string& scene, const std::optional<std::string>& content = std::nullopt) {
    SolverSettings settings;
    settings.scene = scene;
    settings.content_dir = content ? *content : root_.string();
    SolveResult r = SolveStage(settings);
    EXPECT_TRUE(r.IsComplete()) << r.error;
    return r;
  }

  static fs::path root_;
};

fs::path PuzzleGraphTest::root_;

// An event in a few words: the object tapped (or the ending) and the items it gave (+) and took (-).
std::string Short(const PuzzleEvent& e) {
  if (e.ends == StateKind::kClear) return "CLEAR";
  if (e.ends == StateKind::kGameOver) return "GAME OVER " + std::to_string(e.gameover_num);
  std::string text = e.kind == SolverMove::Kind::kWait ? "wait" : e.object.substr(e.object.rfind('/') + 1);
  for (int item : e.gained) text += " +" + std::to_string(item);
  for (int item : e.lost) text += " -" + std::to_string(item);
  for (int item : e.passing) text += " ±" + std::to_string(item);
  return text;
}

// The whole graph as "event: need, need", a group of alternatives as "(a | b)".
std::set<std::string> Needs(const PuzzleGraph& g) {
  std::set<std::string> lines;
  for (size_t ev = 0; ev < g.events.size(); ++ev) {
    std::string line = Short(g.events[ev]) + ":";
    if (g.needs[ev].empty()) line += " start";
    std::set<std::string> needs;
    for (const PuzzleNeed& need : g.needs[ev]) {
      std::set<std::string> members;
      for (int member : need.events) members.insert(Short(g.events[member]));
      std::string text;
      for (const auto& member : members) text += (text.empty() ? "" : " | ") + member;
      needs.insert(need.events.size() > 1 ? "(" + text + ")" : text);
    }
    std::string joined;
    for (const auto& need : needs) joined += (joined.empty() ? " " : ", ") + need;
    lines.insert(line + joined);
  }
  return lines;
}

struct GraphCase {
  const char* scene;
  const char* about;
  std::set<std::string> needs;
};

TEST_F(PuzzleGraphTest, EachEventNeedsWhatEveryRoadToItHasInCommon) {
  const GraphCase cases[] = {
      {"Stage91", "the key opens the door or goes down the drain; only the door leads to the clear",
       {"Key +1: start", "Drain -1: Key +1", "Door -1: Key +1", "CLEAR: Door -1"}},
      {"Stage95", "the door takes either the coin or the key: the clear needs either opening",
       {"Box +1: start", "Jar +2: start", "Door -1: Box +1", "Door -2: Jar +2", "CLEAR: (Door -1 | Door -2)"}},
      {"Stage96", "the candlestick needs the matches and the candle, which join whichever comes second",
       {"Rug +1: start", "Window +2: start", "Rug +3 -2 ±1: Window +2", "Window +3 -1 ±2: Rug +1",
        "Candlestick -3: (Rug +3 -2 ±1 | Window +3 -1 ±2)", "CLEAR: Candlestick -3"}},
      {"Stage97", "the fuse's trigger comes in a wait, before the box is closed or as the game over starts",
       {"Fuse: start", "wait: Fuse", "GAME OVER 1: wait", "Door: start", "CLEAR: Door"}},
  };
  for (const GraphCase& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + ": " + c.about);
    EXPECT_EQ(Needs(BuildPuzzleGraph(Solve(c.scene))), c.needs);
  }
}

TEST_F(PuzzleGraphTest, AnItemHeldInEveryOccurrenceIsNamedAndOneThatDidNotMatterIsNot) {
  const PuzzleGraph g = BuildPuzzleGraph(Solve("Stage96"));
  for (const PuzzleEvent& e : g.events) {
    SCOPED_TRACE(Short(e));
    if (Short(e) == "Candlestick -3") EXPECT_EQ(e.with_items, std::vector<int>{3});
    // The second pickup joins the pair whether the first half was in hand or not.
    else EXPECT_TRUE(e.with_items.empty());
  }
}

TEST_F(PuzzleGraphTest, TheDrawingNamesItemsAndEndingsInTheChosenLanguage) {
  // Stage 19, as shipped: its tables translate the candle and the fire.
  const SolveResult r = Solve("Stage19", fs::path(PB_SOURCE_DIR) / "content");
  const PuzzleGraph g = BuildPuzzleGraph(r);
  const fs::path content = fs::path(PB_SOURCE_DIR) / "content";
  const std::string english = PuzzleGraphDot(r, g, LoadPuzzleGraphTexts(r, content, "en"));
  for (const char* text : {"[3] A lit candle", "GAME OVER 1", "either of", "uses: [3] A lit candle"})
    EXPECT_NE(english.find(text), std::string::npos) << text << "\n" << english;
  EXPECT_EQ(english.find("火のついたろうそく"), std::string::npos) << english;
  const std::string japanese = PuzzleGraphDot(r, g, LoadPuzzleGraphTexts(r, content, "ja"));
  for (const char* text : {"[3] 火のついたろうそく", "ゲームオーバー 1", "どれか一つ"})
    EXPECT_NE(japanese.find(text), std::string::npos) << text << "\n" << japanese;
  const std::string chinese = PuzzleGraphDot(r, g, LoadPuzzleGraphTexts(r, content, "zh-TW"));
  EXPECT_NE(chinese.find("[3] 點著的蠟燭"), std::string::npos) << chinese;
}

}  // namespace
}  // namespace pb
