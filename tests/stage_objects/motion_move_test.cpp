// Move: a straight walk counted in ticks of 1/220 s, the stop with its message, the object step,
// and the hero's cry with its two sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "stage/stage_scene_fixture.h"
#include "stage_objects/move.h"

namespace pb {
namespace {

constexpr double kTick = 220.0 / 60.0;  // ticks in one frame at 60 frames per second

class MotionMoveTest : public StageSceneFixture {
 protected:
  // A walker at (100, 500) with `fields` (a JSON object of Move fields), and two objects for its
  // lists: "Shown" (off) and "Hidden" (on).
  void LoadWalker(const std::string& fields) {
    LoadStage(R"({"name": "Walker", "pos": [100, 500], "size": [50, 50],
                  "components": [{"type": "Move", )" + fields + R"(, "OnSceneobjs": ["#shown"], "OffSceneobjs": ["#hidden"]}]},
                 {"name": "Shown", "id": "shown", "active": false},
                 {"name": "Hidden", "id": "hidden"})");
  }
  GameObject& Walker() { return Find("Walker"); }
  Move& Mover() { return *Walker().GetComponent<Move>(); }
  bool HasSwitched() { return Find("Shown").is_active_self() && !Find("Hidden").is_active_self(); }
  size_t CountOf(const std::string& event) { return TraceOf(event).size(); }
  // The effects of the hero's cry played so far (the message box adds the speaker's voice blip).
  std::vector<int> CrySounds() const {
    std::vector<int> cry;
    for (int se : SeNumbers())
      if (se == 32 || se == 33) cry.push_back(se);
    return cry;
  }
};

TEST_F(MotionMoveTest, AtSixtyFramesASecondItWalksAbout220UnitsInASecondThenStopsAndSpeaks) {
  LoadWalker(R"("XSpeed": 1, "YSpeed": 0, "StopTime": 220, "ObjActTime": 440,
                "messages": ["とまった！", "二つめ"], "chara": "sibu_smile")");
  RunFrames(59);
  EXPECT_NEAR(Walker().position.x, 100 + 59 * kTick, 1e-2);
  EXPECT_EQ(Walker().position.y, 500);
  EXPECT_FALSE(IsBoxOpen());

  RunFrames(2);  // one second has passed: the stop step has run
  EXPECT_NEAR(Walker().position.x, 320, kTick);
  ASSERT_TRUE(IsBoxOpen());
  EXPECT_EQ(BoxText(), "とまった！");
  EXPECT_EQ(TraceOf("message").back()["chara"], "sibu_smile");
  const float stopped_at = Walker().position.x;

  RunFrames(58);
  EXPECT_FALSE(HasSwitched()) << "the object step waits for its own time";
  RunFrames(2);
  EXPECT_TRUE(HasSwitched());
  EXPECT_EQ(Walker().position.x, stopped_at) << "past StopTime the position is left alone";

  CloseBox();
  RunSeconds(3);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"とまった！"}) << "the stop step runs once: only the first message";
  EXPECT_EQ(Mover().tap_count, 1);
}

TEST_F(MotionMoveTest, TheWalkIsTheSameWhateverTheFrameRate) {
  LoadWalker(R"("XSpeed": 0.5, "YSpeed": -0.25, "StopTime": 440, "ObjActTime": 0)");
  for (int i = 0; i < 60; ++i) engine_->Frame(1.0 / 30.0);  // two seconds at 30 frames a second
  EXPECT_NEAR(Walker().position.x, 100 + 220, 2 * kTick);
  EXPECT_NEAR(Walker().position.y, 500 - 110, kTick);
  EXPECT_NEAR(Mover().StopCount, 440, 1e-6);
  engine_->Frame(1.0 / 30.0);  // the counter is past 440 at the latest now
  EXPECT_TRUE(Mover().isStopProcessing);
  EXPECT_NEAR(Walker().position.x, 100 + 220, 2 * kTick);
}

TEST_F(MotionMoveTest, WithStopTimeZeroNothingMovesAndTheStopStepRunsOnTheFirstFrame) {
  LoadWalker(R"("XSpeed": 5, "YSpeed": 5, "StopTime": 0, "ObjActTime": 0, "messages": ["すぐ止まる"])");
  RunFrames(1);
  EXPECT_EQ(Walker().position, (Vec2{100, 500}));
  EXPECT_TRUE(Mover().isStopProcessing);
  EXPECT_EQ(BoxText(), "すぐ止まる");
  EXPECT_TRUE(HasSwitched());
}

TEST_F(MotionMoveTest, ABlankFirstMessageOrNoMessageShowsNothing) {
  for (const char* messages : {R"([])", R"(["　 "])"}) {
    SCOPED_TRACE(messages);
    LoadWalker(std::string(R"("StopTime": 10, "messages": )") + messages);
    RunSeconds(1);
    EXPECT_TRUE(Mover().isStopProcessing);
    EXPECT_FALSE(IsBoxOpen());
    EXPECT_TRUE(TraceOf("message").empty());
  }
}

TEST_F(MotionMoveTest, TheHeroCryPlaysSe32AtOnceThenCutsEveryEffectAndPlaysSe33AtTheStop) {
  LoadWalker(std::string(R"("XSpeed": 1, "StopTime": 110, "ObjActTime": 0, "messages": [")") + Move::kHeroMessage +
             R"("], "chara": "yuusya_normal")");
  RunFrames(1);
  EXPECT_EQ(SeNumbers(), std::vector<int>{32});
  EXPECT_EQ(CountOf("se_stop"), 0u);
  RunSeconds(0.6);
  EXPECT_EQ(CrySounds(), (std::vector<int>{32, 33}));
  ASSERT_EQ(CountOf("se_stop"), 1u);
  // The cut comes before SE 33, so SE 33 is the only effect left playing.
  const auto& lines = trace();
  auto stop = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l["event"] == "se_stop"; });
  auto se33 = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l["event"] == "se" && l["num"] == 33; });
  EXPECT_LT(stop - lines.begin(), se33 - lines.begin());
  EXPECT_EQ(BoxText(), Move::kHeroMessage);
}

TEST_F(MotionMoveTest, AnyOtherFirstMessagePlaysNoSound) {
  LoadWalker(R"("StopTime": 10, "messages": ["うわぁぁ！勇者～！"])");
  RunSeconds(1);
  EXPECT_TRUE(CrySounds().empty());
  EXPECT_EQ(CountOf("se_stop"), 0u);
}

TEST_F(MotionMoveTest, SwitchedOffItPausesAndSwitchedOnItGoesOnWithoutASecondStart) {
  LoadWalker(std::string(R"("XSpeed": 1, "StopTime": 220, "ObjActTime": 220, "messages": [")") + Move::kHeroMessage + R"("])");
  RunSeconds(0.5);
  Walker().SetActive(false);
  const double count = Mover().StopCount;
  const float x = Walker().position.x;
  RunSeconds(2);
  EXPECT_EQ(Mover().StopCount, count);
  EXPECT_EQ(Walker().position.x, x);
  EXPECT_FALSE(Mover().isStopProcessing);

  Walker().SetActive(true);
  RunSeconds(0.55);
  EXPECT_TRUE(Mover().isStopProcessing);
  EXPECT_NEAR(Walker().position.x, 320, kTick);
  EXPECT_EQ(CrySounds(), (std::vector<int>{32, 33})) << "SE 32 belongs to the first start only";
}

TEST_F(MotionMoveTest, AnObjectSwitchedOnLaterStartsWalkingFromWhereItIsThen) {
  LoadStage(R"({"name": "Walker", "active": false, "pos": [100, 500],
                "components": [{"type": "Move", "XSpeed": 1, "StopTime": 220}]})");
  RunSeconds(1);
  Walker().position = {700, 300};
  Walker().SetActive(true);
  RunFrames(1);
  EXPECT_NEAR(Walker().position.x, 700 + kTick, 1e-3);
  EXPECT_EQ(Walker().position.y, 300);
}

}  // namespace
}  // namespace pb
