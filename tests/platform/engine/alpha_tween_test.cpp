// TweenAlpha: an alpha moved to a target over game seconds, ended with the component running it.
#include "platform/engine/alpha_tween.h"

#include <gtest/gtest.h>

#include "platform/engine/image.h"
#include "platform/engine/sprite_renderer.h"
#include "support/engine_fixture.h"

namespace pb {
namespace {

// Adds nothing to Component; it is there to own the sequences, so that a tween can be tied to an
// object other than the one it fades.
class Fader : public Component {};

class AlphaTweenTest : public EngineFixture {
 protected:
  AlphaTweenTest() {
    WriteContent("scenes/S.json", R"({"objects": [
      {"name": "Blackout", "components": [{"type": "Image", "color": "#10203000"}]},
      {"name": "Hero", "components": [{"type": "SpriteRenderer", "sprite": "hero"}]},
      {"name": "Story"}
    ]})");
    LoadScene("S");
    // The raw pointers stay usable only as long as their components live in the loaded scene.
    image_ = &*Find("Blackout").GetComponent<Image>();
    fader_ = &Find("Story").AddComponent<Fader>();
    RunFrames(1);
  }

  Image* image_ = nullptr;
  Fader* fader_ = nullptr;
};

TEST_F(AlphaTweenTest, TheAlphaMovesLinearlyAndIsExactlyTheTargetAfterItsTime) {
  fader_->StartSequence(TweenAlpha(HandleOf(image_), 1.0f, 1.0));
  EXPECT_FLOAT_EQ(image_->color.a, 0.0f);
  RunSeconds(0.25);
  EXPECT_NEAR(image_->color.a, 0.25f, 1e-4);
  RunSeconds(0.75);
  // Compared exactly, unlike the value midway: the tween has to end on the target itself, not on a
  // sum of small steps that comes close to it.
  EXPECT_EQ(image_->color.a, 1.0f);
  EXPECT_EQ(image_->color.r, 0x10 / 255.f);  // the colour itself is left alone
  image_->color.a = 0.3f;
  RunSeconds(0.5);
  EXPECT_EQ(image_->color.a, 0.3f);  // over: nothing holds the alpha any more
}

TEST_F(AlphaTweenTest, SwitchingTheOwnerOffStopsTheTweenWhereItIs) {
  fader_->StartSequence(TweenAlpha(HandleOf(image_), 1.0f, 1.0));
  RunSeconds(0.5);
  // Half of the one second has run, so the alpha stays near 0.5 although the image itself is still
  // active.
  Find("Story").SetActive(false);
  RunSeconds(1.0);
  EXPECT_NEAR(image_->color.a, 0.5f, 1e-4);
}

TEST_F(AlphaTweenTest, ADestroyedWidgetEndsTheTweenQuietly) {
  fader_->StartSequence(TweenAlpha(HandleOf(image_), 1.0f, 1.0));
  RunSeconds(0.5);
  // image_ must not be read after this. The tween was given a handle instead of the pointer, and
  // the remaining time has to pass without an error.
  engine_->Destroy(Find("Blackout"));
  RunSeconds(1.0);
  EXPECT_EQ(engine_->FindPath("Blackout"), nullptr);
}

TEST_F(AlphaTweenTest, AZeroTimeSetsTheAlphaAtOnceAndASpriteMaterialFadesTheSameWay) {
  fader_->StartSequence(TweenAlpha(HandleOf(image_), 0.8f, 0.0));
  // No frame runs in between, so StartSequence itself must carry the sequence as far as setting
  // the alpha.
  EXPECT_EQ(image_->color.a, 0.8f);

  SpriteRenderer* hero = Find("Hero").GetComponent<SpriteRenderer>();
  fader_->StartSequence(TweenAlpha(HandleOf(hero), 0.0f, 0.5));
  RunSeconds(0.5);
  EXPECT_EQ(hero->color.a, 0.0f);
}

}  // namespace
}  // namespace pb
