// Stage 1 as shipped: every text it can show is translated, and its two walkthroughs, played by
// the game's command line, leave the trace a player's run should leave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/engine/scene_builder.h"
#include "services/data_manager.h"
#include "stage/stage_controller.h"
#include "stage/start_message.h"
#include "stage/translated_label.h"
#include "stage_objects/active_view.h"
#include "stage_objects/auto_event.h"
#include "stage_objects/event_view.h"
#include "stage_objects/item_drop_view.h"
#include "stage_objects/item_list_controller.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

class Stage1ContentTest : public EngineFixture {};

TEST_F(Stage1ContentTest, EveryTextTheStageCanShowHasAChineseAndAnEnglishRow) {
  // Copies the shipped files into the test's content, so a text added to the stage without a
  // translation fails here.
  for (const char* path : {"scenes/Stage1.json", "prefabs", "text", "settings.json"}) CopyRealContent(path);
  LoadScene("Stage1");
  std::vector<std::pair<std::string, std::string>> texts;  // where, text
  // "Clear" and "GameOver" are keywords that end the stage instead of being displayed, so they
  // need no row.
  auto add = [&](const GameObject& o, const std::string& text) {
    if (!text.empty() && text != "Clear" && text != "GameOver") texts.emplace_back(o.Path(), text);
  };
  // Walks the object tree depth first. It is a std::function because the lambda has to call itself
  // by name. The component checks are independent of each other, as one object may carry several,
  // and inactive objects are not filtered out.
  std::function<void(GameObject&)> visit = [&](GameObject& o) {
    if (auto* c = o.GetComponent<EventView>()) {
      for (const auto& m : c->messages) add(o, m);
      for (const auto& m : c->permit_messages) add(o, m);
    }
    if (auto* c = o.GetComponent<ItemDropView>()) add(o, c->message);
    if (auto* c = o.GetComponent<ActiveView>()) add(o, c->message);
    if (auto* c = o.GetComponent<AutoEvent>())
      for (const auto& m : c->messages) add(o, m);
    if (auto* c = o.GetComponent<StartMessage>()) add(o, c->message);
    if (auto* c = o.GetComponent<TranslatedLabel>()) add(o, c->japanese_text);
    if (auto* c = o.GetComponent<ItemListController>())
      for (const auto& m : c->item_explains) add(o, m);
    if (auto* c = o.GetComponent<StageController>())
      for (const auto& m : {c->clear_text, c->gameover_text, c->hint_text, c->hint2_text}) add(o, m);
    if (auto* c = o.GetComponent<StageController>())
      for (const auto& m : c->gameover_texts) add(o, m);
    for (const auto& child : o.children()) visit(*child);
  };
  for (auto& root : engine_->active_scene()->roots()) visit(*root);
  // Guards against a walk that collects nothing, which would let the loop below pass without
  // checking a single text.
  ASSERT_GT(texts.size(), 40u);

  const StageController* stage = engine_->FindComponent<StageController>();
  ASSERT_NE(stage, nullptr);
  for (const auto& [where, text] : texts) {
    // The first row whose Japanese matches exactly is the one examined; later duplicates are
    // ignored.
    const StageController::MessData* row = nullptr;
    for (const auto& r : *stage->m_texts)
      if (r.j == text && !row) row = &r;
    if (!row) {
      // Reports the text and carries on, so one run lists every missing row with the object it
      // belongs to.
      ADD_FAILURE() << where << ": no translation row for \"" << text << "\"";
      continue;
    }
    EXPECT_FALSE(row->t.empty()) << where << ": no Chinese for \"" << text << "\"";
    EXPECT_FALSE(row->e.empty()) << where << ": no English for \"" << text << "\"";
    EXPECT_NE(row->e, text) << where << ": the English row repeats the Japanese";
  }
}

// Plays a walkthrough through the command line with a trace, the way a tester would run it.
std::vector<nlohmann::json> PlayWalkthrough(const std::string& name) {
  const std::string script = std::string(PB_SOURCE_DIR) + "/content/walkthroughs/" + name + ".json";
  // The process id keeps the trace files of test runs going on at the same time apart.
  const std::string trace = std::string(PB_BINARY_DIR) + "/" + name + "-" + std::to_string(::getpid()) + ".trace";
  const std::string command = std::string("\"") + PB_EXECUTABLE + "\" --headless --scene Stage1 --script \"" + script +
                              "\" --trace \"" + trace + "\"";
  // EXPECT rather than ASSERT, since the ASSERT macros cannot be used in a function that returns a
  // value. If the game failed without writing a trace, the result is empty, and the callers check
  // for that first.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<nlohmann::json> lines;
  std::ifstream in(trace);
  // The trace holds one JSON object per line; a line that does not parse throws and fails the
  // test.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  std::remove(trace.c_str());
  return lines;
}

// Keeps the order of the trace, which the inventory, held item and message checks depend on.
std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& lines, const std::string& event) {
  std::vector<nlohmann::json> found;
  for (const auto& l : lines)
    if (l["event"] == event) found.push_back(l);
  return found;
}

// A multiset keeps repeats, so count(n) tells how often effect n was played, not merely whether it
// was.
std::multiset<int> EffectNumbers(const std::vector<nlohmann::json>& lines) {
  std::multiset<int> numbers;
  for (const auto& l : Events(lines, "se")) numbers.insert(l["num"].get<int>());
  return numbers;
}

TEST(Stage1Walkthrough, TheClearRunLeavesTheTraceOfAFirstClear) {
  auto lines = PlayWalkthrough("stage1_clear");
  ASSERT_FALSE(lines.empty());

  std::vector<nlohmann::json> inventories;
  for (const auto& l : Events(lines, "inventory")) inventories.push_back(l["items"]);
  // The inventory after each of the first changes: items 1, 2 and 3 are gained, 2 and then 3 are
  // used up, and 4 arrives. Later changes are not spelled out; only the final state is compared.
  const std::vector<nlohmann::json> expected_start = {{1}, {1, 2}, {1, 2, 3}, {1, 3}, {1}, {1, 4}};
  ASSERT_GE(inventories.size(), expected_start.size());
  for (size_t i = 0; i < expected_start.size(); ++i) EXPECT_EQ(inventories[i], expected_start[i]) << "inventory " << i;
  EXPECT_EQ(inventories.back(), nlohmann::json({4})) << "the memo is all that is left";

  std::vector<int> held;
  for (const auto& l : Events(lines, "item_held")) held.push_back(l["id"].get<int>());
  // The ids other than 0 are the four things taken into the hand, matching the four plays of
  // effect 17 below. Each is followed by a 0 before the next.
  EXPECT_EQ(held, (std::vector<int>{4, 0, 1, 0, 5, 0, 6, 0}));

  auto effects = EffectNumbers(lines);
  EXPECT_EQ(effects.count(16), 3u) << "coin and the two memo halves from tap objects";
  EXPECT_EQ(effects.count(17), 4u) << "memo, coin, small key, door key taken into the hand";
  EXPECT_EQ(effects.count(11), 1u) << "the coin glints in the pot";
  EXPECT_EQ(effects.count(15), 1u) << "the clock's lid opens";
  EXPECT_EQ(effects.count(21), 2u) << "the keys turn in the chest and the door";
  EXPECT_EQ(effects.count(38), 1u) << "the locked door rattles";
  EXPECT_EQ(effects.count(2), 1u) << "the chime at the second clear flag";
  EXPECT_EQ(effects.count(1), 1u) << "the clear";
  auto messages = Events(lines, "message");
  ASSERT_FALSE(messages.empty());
  EXPECT_GE(effects.count(22) + 1, messages.size()) << "the hero's voice for every line (the last may come after the end)";
  EXPECT_EQ(messages.front()["text"], "あれ……？ ここはどこだろう。\nドアから外に出られるかな？");
  EXPECT_EQ(messages.front()["chara"], "sibu_surprise");
  EXPECT_EQ(messages.back()["text"], "鍵が開いた！　やったー！");

  auto clears = Events(lines, "clear");
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears[0]["stage"], 1);
  auto analytics = Events(lines, "analytics");
  ASSERT_EQ(analytics.size(), 1u);
  EXPECT_EQ(analytics[0]["name"], "StageClear1");
  EXPECT_TRUE(Events(lines, "game_over").empty());
}

// The run must end once, with ending 1, and leave nothing a clear would leave: no clear or
// analytics event, and no write to the list of cleared stages.
TEST(Stage1Walkthrough, TheGameOverRunEndsInEnding1WithoutAClear) {
  auto lines = PlayWalkthrough("stage1_gameover");
  ASSERT_FALSE(lines.empty());
  auto endings = Events(lines, "game_over");
  ASSERT_EQ(endings.size(), 1u);
  EXPECT_EQ(endings[0]["num"], 1);
  auto effects = EffectNumbers(lines);
  EXPECT_EQ(effects.count(63), 1u) << "the spark";
  EXPECT_EQ(effects.count(3), 1u) << "the game-over sound";
  EXPECT_TRUE(Events(lines, "clear").empty());
  EXPECT_TRUE(Events(lines, "analytics").empty());
  // Other keys may well be saved during the run, so only this one is excluded.
  for (const auto& save : Events(lines, "save")) EXPECT_NE(save["key"], "clear_stage");
}

}  // namespace
}  // namespace pb
