// Fade: fade-in, the fade-in end's lists, fade-out, the fade-out end's lists, no clamping, the
// skipped fade-in, destroying its own object.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/sprite_renderer.h"
#include "services/game_services.h"
#include "stage_objects/fade.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

constexpr float kTick = 220.0f / 60.0f;  // ticks in one frame at 60 frames per second

class MotionFadeTest : public EngineFixture {
 protected:
  // A light with a reddish material and `fields` (JSON object members of Fade), whose lists switch
  // "InOn" / "InOff" at the fade-in end and "OutOn" / "OutOff" at the fade-out end.
  void LoadLight(const std::string& fields) {
    WriteContent("scenes/S.json", R"({"objects": [
      {"name": "Light", "components": [
        {"type": "SpriteRenderer", "sprite": "objects/glow", "color": [0.9, 0.5, 0.25, 0.75]},
        {"type": "Fade", )" + fields + R"(,
         "OnSceneobjs": ["#in_on"], "OffSceneobjs": ["#in_off"],
         "Finish_OnSceneobjs": ["#out_on"], "Finish_OffSceneobjs": ["#out_off"]}]},
      {"name": "InOn", "id": "in_on", "active": false}, {"name": "InOff", "id": "in_off"},
      {"name": "OutOn", "id": "out_on", "active": false}, {"name": "OutOff", "id": "out_off"}
    ]})");
    LoadScene("S");
  }
  Fade& Fader() { return *Find("Light").GetComponent<Fade>(); }
  float Alpha() { return Find("Light").GetComponent<SpriteRenderer>()->color.a; }
  bool IsOn(const char* name) { return Find(name).is_active_self(); }
  void Frame() { RunFrames(1); }
};

TEST_F(MotionFadeTest, AtSpeedOneHundredthItReachesFullAlphaInTwentyEightFramesAndFadesOutInThatFrame) {
  LoadLight(R"("FadeinSpeed": 0.01, "FadeoutSpeed": 0.02)");
  EXPECT_EQ(Alpha(), 0.75f) << "nothing happens before the object starts";
  RunFrames(27);
  EXPECT_NEAR(Alpha(), 27 * 0.01f * kTick, 1e-4);
  EXPECT_EQ(Fader().Phase, Fade::kPhaseFadingIn);
  EXPECT_FALSE(IsOn("InOn"));

  Frame();
  const float reached = 28 * 0.01f * kTick;  // 1.0267: above 1, and kept
  EXPECT_EQ(Fader().Phase, Fade::kPhaseFadingOut);
  EXPECT_TRUE(IsOn("InOn"));
  EXPECT_FALSE(IsOn("InOff"));
  EXPECT_NEAR(Alpha(), reached - 0.02f * kTick, 1e-4) << "the fade-out starts from the unclamped alpha, in the same frame";
  const SpriteRenderer& material = *Find("Light").GetComponent<SpriteRenderer>();
  EXPECT_EQ(material.color.r, 0.9f) << "only the alpha changes";
  EXPECT_EQ(material.color.b, 0.25f);
  EXPECT_FALSE(IsOn("OutOn"));
}

TEST_F(MotionFadeTest, TheFadeOutEndsBelowZeroAndTheNextFadeInStartsFromThere) {
  // Per frame: in +0.3667, out -0.7333. Frames 1-3 reach 1.1 (fade-out to 0.3667 in frame 3),
  // frame 4 ends at -0.3667.
  LoadLight(R"("FadeinSpeed": 0.1, "FadeoutSpeed": 0.2)");
  RunFrames(3);
  EXPECT_NEAR(Alpha(), 3 * 0.1f * kTick - 0.2f * kTick, 1e-4);
  Frame();
  EXPECT_NEAR(Alpha(), 3 * 0.1f * kTick - 2 * 0.2f * kTick, 1e-4);
  EXPECT_LT(Alpha(), 0);
  EXPECT_EQ(Fader().Phase, Fade::kPhaseFadingIn);
  EXPECT_TRUE(IsOn("OutOn"));
  EXPECT_FALSE(IsOn("OutOff"));
  Frame();
  EXPECT_NEAR(Alpha(), 4 * 0.1f * kTick - 2 * 0.2f * kTick, 1e-4) << "no clamp at the start of the new fade-in";
}

TEST_F(MotionFadeTest, WithoutDestroyItBlinksForEverAndSwitchesItsListsInEveryCycle) {
  LoadLight(R"("FadeinSpeed": 0.1, "FadeoutSpeed": 0.1)");
  int fade_in_ends = 0;
  int fade_out_ends = 0;
  for (int frame = 0; frame < 600; ++frame) {
    Find("InOn").SetActive(false);
    Find("OutOn").SetActive(false);
    Frame();
    fade_in_ends += IsOn("InOn");
    fade_out_ends += IsOn("OutOn");
  }
  // A cycle takes 6 frames (3 in, 3 out) give or take the unclamped carry-over.
  EXPECT_GE(fade_in_ends, 90);
  EXPECT_GE(fade_out_ends, 90);
  EXPECT_LE(std::abs(fade_in_ends - fade_out_ends), 1);
  EXPECT_NO_THROW(Find("Light"));
}

TEST_F(MotionFadeTest, SkipFadeinStartsAtFullAlphaEveryCycleAndStillSwitchesTheFadeInLists) {
  LoadLight(R"("SkipFadein": true, "FadeinSpeed": 0.5, "FadeoutSpeed": 0.1)");
  Frame();
  EXPECT_TRUE(IsOn("InOn"));
  EXPECT_NEAR(Alpha(), 1 - 0.1f * kTick, 1e-5);
  RunFrames(2);
  EXPECT_NEAR(Alpha(), 1 - 3 * 0.1f * kTick, 1e-5);  // -0.1: the fade-out ended
  EXPECT_TRUE(IsOn("OutOn"));
  Find("InOn").SetActive(false);
  Frame();
  EXPECT_NEAR(Alpha(), 1 - 0.1f * kTick, 1e-5) << "the jump to 1 ignores where the fade-out ended";
  EXPECT_TRUE(IsOn("InOn"));
}

TEST_F(MotionFadeTest, WithoutSkipTheMaterialIsTransparentFromTheStart) {
  LoadLight(R"("FadeinSpeed": 0, "FadeoutSpeed": 0)");
  RunFrames(5);
  EXPECT_EQ(Alpha(), 0.0f);
  EXPECT_EQ(Fader().Phase, Fade::kPhaseFadingIn);
}

TEST_F(MotionFadeTest, ThisobjdestroyRemovesTheObjectAfterTheFadeOutEndsAndItsLists) {
  LoadLight(R"("FadeinSpeed": 0.5, "FadeoutSpeed": 0.5, "thisobjdestroy": true)");
  RunFrames(2);  // frame 1: in to 1.83, out by as much: the fade-out ends in frame 1 or 2
  EXPECT_TRUE(IsOn("OutOn"));
  EXPECT_EQ(engine_->FindPath("Light"), nullptr);
  RunFrames(3);
  EXPECT_EQ(engine_->FindPath("Light"), nullptr);
}

TEST_F(MotionFadeTest, AnObjectWithoutASpriteRendererIsAnErrorNamingIt) {
  WriteContent("scenes/S.json", R"({"objects": [{"name": "Room", "children": [
    {"name": "Bare", "components": [{"type": "Image"}, {"type": "Fade", "FadeinSpeed": 0.1}]}]}]})");
  LoadScene("S");
  try {
    engine_->Frame(1.0 / 60.0);
    FAIL() << "expected an error";
  } catch (const GameDataError& e) {
    EXPECT_EQ(std::string(e.what()), "Room/Bare: Fade: its object has no SpriteRenderer to fade");
  }
}

}  // namespace
}  // namespace pb
