// Tap events: EventView (normal and permit sequences), EventView_02, ActiveView and AutoEvent.
#include <gtest/gtest.h>

#include "platform/engine/button.h"
#include "stage/stage_scene_fixture.h"
#include "stage_objects/event_view.h"

namespace pb {
namespace {

// Holds what the EventView tests share: one tap object, and two switches from which its finish
// step can be read.
class TapEventsTest : public StageSceneFixture {
 protected:
  // A tap object at the top of the screen with the given EventView fields, and two objects for
  // its finish lists: "On" (off at first) and "Off" (on at first).
  void LoadTalker(const std::string& event_view_fields) {
    // The entries "#on" and "#off" refer to the id fields, not to the names. The caller's fields
    // are pasted in after a comma, so they must be at least one JSON field and must not end in a
    // comma.
    LoadStage(R"({"name": "On", "id": "on", "active": false}, {"name": "Off", "id": "off"},
                 {"name": "Talker", "pos": [540, 400], "size": [300, 300],
                  "components": [{"type": "EventView", "finish_on_objs": ["#on"], "finish_off_objs": ["#off"], )" +
              event_view_fields + "}]}");
    // Gives the components a frame to start in before a test clicks.
    RunFrames(1);
  }
  EventView& Talker() { return *Find("Talker").GetComponent<EventView>(); }
  bool IsFinished() { return Find("On").is_active_self() && !Find("Off").is_active_self(); }
  // Puts both switches back to their loaded state. Without this, a finish step run by one tap
  // would still read as finished after the next, whether or not that tap ran it again.
  void ResetFinish() {
    Find("On").SetActive(false);
    Find("Off").SetActive(true);
  }
  // One click with the box closed; returns the effects it played at once (voice blips come later).
  std::vector<int> Click() {
    // A click while the box is open is ignored, so an earlier message has to be closed first.
    CloseBox();
    RunSeconds(0.2);
    // Counted after the wait, so that sounds of an earlier message played during it are not taken
    // for effects of this click.
    const size_t before = SeNumbers().size();
    Talker().ClickEvent();
    // Kept in one variable because both iterators below must come from the same vector.
    auto all = SeNumbers();
    return std::vector<int>(all.begin() + static_cast<long>(before), all.end());
  }
};

// What one tap must lead to. The items are the whole list held after the tap, not what that tap
// added.
struct TapStep {
  const char* message;
  std::vector<int> effects;
  bool is_finished;
  std::vector<int> items;
};

struct SequenceCase {
  const char* name;
  int item_id;
  std::vector<TapStep> taps;
};

class EventViewSequence : public TapEventsTest, public ::testing::WithParamInterface<SequenceCase> {};

// Sounds pair with messages by position, and a 0 plays nothing: with ses 5, 0, 7 the second tap is
// silent. The third tap reaches the last step, which also switches the finish lists, and the
// fourth repeats it in full.
TEST_P(EventViewSequence, OneMessagePerTapThenTheLastStepOnEveryLaterTap) {
  LoadTalker(R"("messages": ["一", "二", "三"], "ses": [5, 0, 7], "item_id": )" + std::to_string(GetParam().item_id));
  int n = 0;
  for (const TapStep& step : GetParam().taps) {
    ++n;
    ResetFinish();
    EXPECT_EQ(Click(), step.effects) << "tap " << n;
    EXPECT_EQ(BoxText(), step.message) << "tap " << n;
    EXPECT_EQ(IsFinished(), step.is_finished) << "tap " << n;
    EXPECT_EQ(Items().get_items, step.items) << "tap " << n;
  }
}

// With item_id 0 the last step plays its own sound 7 and gives nothing. With item 4, sound 16 is
// heard in place of 7, and each repeat gives the item again, so the list grows from {4} to {4, 4}.
INSTANTIATE_TEST_SUITE_P(
    Ses507, EventViewSequence,
    ::testing::Values(SequenceCase{"WithoutItem", 0,
                                   {{"一", {5}, false, {}}, {"二", {}, false, {}}, {"三", {7}, true, {}}, {"三", {7}, true, {}}}},
                      SequenceCase{"WithItem4", 4,
                                   {{"一", {5}, false, {}}, {"二", {}, false, {}}, {"三", {16}, true, {4}},
                                    {"三", {16}, true, {4, 4}}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(TapEventsTest, TappingTheObjectClicksItWithoutPressFeedback) {
  LoadTalker(R"("messages": ["一", "二"])");
  // The scene text gives Talker no Button, so the one found here came with its EventView.
  EXPECT_FALSE(Find("Talker").GetComponent<Button>()->transition);
  Tap("Talker");
  EXPECT_EQ(BoxText(), "一");
}

TEST_F(TapEventsTest, ATapWhileTheBoxIsOpenChangesNothing) {
  LoadTalker(R"("messages": ["一", "二"], "ses": [5])");
  Box().SetMessage("ほかの話", "");
  const size_t effects = SeNumbers().size();
  // Called directly, because Click would close the box first.
  Talker().ClickEvent();
  EXPECT_EQ(BoxText(), "ほかの話");
  EXPECT_EQ(Talker().tap_count, 0);
  EXPECT_EQ(SeNumbers().size(), effects);
}

TEST_F(TapEventsTest, SpeakersFollowCharasAndABlankMessageShowsNothingButCounts) {
  // The second message is a full-width space and counts as blank. Speakers are taken by the
  // position of the message, so the third one still gets Galette although the second was never
  // shown, and charas wins over chara.
  LoadTalker(R"("messages": ["一", "　", "三"], "charas": ["sibu_smile", "sibu_sad", "Galette"], "chara": "unused")");
  Click();
  Click();
  EXPECT_EQ(Talker().tap_count, 2);
  Click();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"一", "三"}));
  EXPECT_EQ(TraceOf("message").front()["chara"], "sibu_smile");
  EXPECT_EQ(TraceOf("message").back()["chara"], "Galette");
}

TEST_F(TapEventsTest, TooFewSpeakersMakeTheClickDoNothing) {
  // Two messages with one speaker: even the first tap, whose speaker is given, shows nothing,
  // plays nothing and does not count.
  LoadTalker(R"("messages": ["一", "二"], "charas": ["sibu_smile"], "ses": [5])");
  EXPECT_TRUE(Click().empty());
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(Talker().tap_count, 0);
}

TEST_F(TapEventsTest, WithoutMessagesEveryTapRunsTheLastStep) {
  // With no messages the first tap is already the last step, and it takes its sound from the first
  // entry of ses.
  LoadTalker(R"("messages": [], "ses": [9], "item_id": 0)");
  EXPECT_EQ(Click(), std::vector<int>{9});
  EXPECT_TRUE(IsFinished());
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(TapEventsTest, AClearAsTheLastMessageClearsTheStageAndStillSwitchesTheLists) {
  // As a message, the word Clear is a command: it switches on the stage's object of that name and
  // never reaches the box.
  LoadTalker(R"("messages": ["開いた！", "Clear"])");
  Click();
  Click();
  EXPECT_TRUE(Find("Clear").is_active_self());
  EXPECT_TRUE(IsFinished());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"開いた！"});
}

TEST_F(TapEventsTest, ThePermitSequenceRunsOnlyWithEveryKeyItemAndIsSilent) {
  // The permit finish lists are the normal ones swapped, so the direction in which the switches
  // move tells which sequence ended.
  LoadTalker(R"("messages": ["ふつう一", "ふつう二"], "ses": [5, 6], "item_id": 1,
                "permit_key_items": [2, 3], "permit_messages": ["とくべつ一", "とくべつ二"], "permit_chara": "sibu_smile",
                "permit_item_id": 6, "permit_finish_on_objs": ["#off"], "permit_finish_off_objs": ["#on"])");
  Items().GetItem(2);
  Click();
  EXPECT_EQ(BoxText(), "ふつう一") << "one key item of two: the normal sequence";
  // The normal counter now stands at 1. Were it shared, the next tap would show the second permit
  // message instead of the first.
  Items().GetItem(3);
  EXPECT_TRUE(Click().empty());
  EXPECT_EQ(BoxText(), "とくべつ一") << "the permit sequence starts at its beginning";
  EXPECT_EQ(TraceOf("message").back()["chara"], "sibu_smile");
  ResetFinish();
  // Both switches are now on, so On can only go off through the permit finish list; the normal one
  // would leave it on.
  Find("On").SetActive(true);
  EXPECT_TRUE(Click().empty()) << "no sound, not even with its item";
  EXPECT_EQ(BoxText(), "とくべつ二");
  EXPECT_EQ(Items().get_items, (std::vector<int>{2, 3, 6})) << "key items are kept";
  EXPECT_TRUE(Find("Off").is_active_self());
  EXPECT_FALSE(Find("On").is_active_self());
  EXPECT_EQ(Talker().tap_count, 1) << "the normal counter did not move";
}

TEST_F(TapEventsTest, EventView02SwitchesItsListsOnEveryTapEvenWithTheBoxOpen) {
  LoadStage(R"({"name": "On", "id": "on", "active": false}, {"name": "Off", "id": "off"},
               {"name": "Switch", "pos": [540, 400], "size": [300, 300],
                "components": [{"type": "EventView_02", "finish_on_objs": ["#on"], "finish_off_objs": ["#off"]}]})");
  RunFrames(1);
  // An open box stops an EventView, but this component switches its lists all the same.
  Box().SetMessage("ひらいている", "");
  Tap("Switch");
  EXPECT_TRUE(Find("On").is_active_self());
  EXPECT_FALSE(Find("Off").is_active_self());
}

class ActiveViewTest : public StageSceneFixture {};

TEST_F(ActiveViewTest, FiresOnceAsSoonAsTheNonActiveObjectsAreOffWhateverTheActiveOnes) {
  LoadStage(R"({"name": "A", "id": "a"}, {"name": "B", "id": "b"}, {"name": "C", "id": "c", "active": false},
               {"name": "Watch", "components": [{"type": "ActiveView", "Active_objs": ["#a"], "NonActive_objs": ["#b"],
                 "Onmessage": true, "message": "消えた！", "item_id": 5, "finish_on_objs": ["#c"]}]},
               {"name": "Quiet", "components": [{"type": "ActiveView", "Active_objs": ["#c"], "item_id": 6}]})");
  RunFrames(3);
  EXPECT_TRUE(MessageTexts().empty()) << "B is on";
  // A is listed in Active_objs and is off when the message appears, which shows that this list
  // does not hold the event back.
  Find("A").SetActive(false);
  Find("B").SetActive(false);
  RunFrames(1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"消えた！"});
  EXPECT_TRUE(Find("C").is_active_self());
  RunFrames(1);
  EXPECT_EQ(Items().get_items, std::vector<int>{5}) << "the quiet watcher fired on C without its item";
  // Brings the condition about a second time, which must not show the message again.
  Find("B").SetActive(true);
  RunFrames(1);
  Find("B").SetActive(false);
  RunFrames(2);
  EXPECT_EQ(MessageTexts().size(), 1u) << "it fires once";
}

class AutoEventTest : public StageSceneFixture {};

TEST_F(AutoEventTest, FiresItsDelayAfterItsObjectIsFirstSwitchedOnAndNeverAgain) {
  LoadStage(R"({"name": "Done", "id": "done", "active": false},
               {"name": "Auto", "active": false,
                "components": [{"type": "AutoEvent", "messages": ["来た！"], "se_num": [9, 10], "item_id": 4,
                                "wait_time": 2, "finish_on_objs": ["#done"]}]},
               {"name": "Long", "active": false,
                "components": [{"type": "AutoEvent", "messages": ["一つ目", "二つ目"], "item_id": 5, "wait_time": 0.5}]})");
  RunFrames(1);
  Find("Auto").SetActive(true);
  // Stops 0.1 s before the wait_time of 2 s; the next run ends 0.1 s after it.
  RunSeconds(1.9);
  EXPECT_TRUE(MessageTexts().empty());
  RunSeconds(0.2);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"来た！"});
  auto effects = SeNumbers();
  // Both numbers in se_num sound together with the one message, unlike ses in EventView, which
  // gives one sound per tap.
  EXPECT_EQ(std::count(effects.begin(), effects.end(), 9), 1);
  EXPECT_EQ(std::count(effects.begin(), effects.end(), 10), 1);
  EXPECT_EQ(Items().get_items, std::vector<int>{4});
  EXPECT_TRUE(Find("Done").is_active_self());

  Find("Auto").SetActive(false);
  Find("Auto").SetActive(true);
  // Longer than the wait of 2 s, so a timer that had started again would have fired by now.
  RunSeconds(3);
  EXPECT_EQ(MessageTexts().size(), 1u) << "switched on again, it does not start again";

  // The first message is still in the box and would keep the next event waiting.
  CloseBox();
  Find("Long").SetActive(true);
  RunSeconds(0.6);
  EXPECT_EQ(MessageTexts().back(), "一つ目") << "only the first of several messages";
  EXPECT_EQ(Items().get_items, std::vector<int>{4}) << "no item while messages remain";
}

TEST_F(AutoEventTest, AMessageThatComesDueWhileTheBoxIsOpenWaitsUntilThePlayerClosesIt) {
  LoadStage(R"({"name": "Done", "id": "done", "active": false},
               {"name": "Timer", "active": false,
                "components": [{"type": "AutoEvent", "messages": ["カチッ！"], "se_num": [21], "wait_time": 1,
                                "finish_on_objs": ["#done"]}]},
               {"name": "Silent", "active": false,
                "components": [{"type": "AutoEvent", "se_num": [30], "wait_time": 1}]})");
  RunFrames(1);
  Find("Timer").SetActive(true);
  Find("Silent").SetActive(true);
  RunSeconds(0.5);
  // Opened at 0.5 s, before both events come due at 1 s, and still open 1.5 s after that.
  Box().SetMessage("箱のせりふ", "");
  RunSeconds(2);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"箱のせりふ"}) << "the line being read stays";
  EXPECT_FALSE(Find("Done").is_active_self());
  auto effects = SeNumbers();
  EXPECT_EQ(std::count(effects.begin(), effects.end(), 30), 1) << "an event without a message does not wait";
  EXPECT_EQ(std::count(effects.begin(), effects.end(), 21), 0);

  // Closing the box releases the whole event within two frames: message, sound and finish list
  // were all held back, and none was lost.
  CloseBox();
  RunFrames(2);
  EXPECT_EQ(MessageTexts().back(), "カチッ！");
  EXPECT_TRUE(Find("Done").is_active_self());
  effects = SeNumbers();
  EXPECT_EQ(std::count(effects.begin(), effects.end(), 21), 1);
}

}  // namespace
}  // namespace pb
