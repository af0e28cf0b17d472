/*
 * Drives a sprite's alpha through a cycle of fading in, switching objects, fading out and
 * switching again. OnStart takes the sprite's colour and enters the first phase; OnUpdate then
 * steps `color` and writes it back through Apply. IsTimed and StageSecondsToChange read the lists,
 * phase and alpha to tell whether a coming switch matters and how long the current phase still
 * lasts.
 */
#include "stage_objects/fade.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/sprite_renderer.h"
#include "services/game_services.h"
#include "stage_objects/move.h"

namespace pb {

void Fade::Describe(TypeInfo<Fade>& t) {
  t.Field("FadeinSpeed", &Fade::FadeinSpeed)
      .Field("FadeoutSpeed", &Fade::FadeoutSpeed)
      .Field("SkipFadein", &Fade::SkipFadein)
      .Field("OnSceneobjs", &Fade::OnSceneobjs)
      .Field("OffSceneobjs", &Fade::OffSceneobjs)
      .Field("Finish_OnSceneobjs", &Fade::Finish_OnSceneobjs)
      .Field("Finish_OffSceneobjs", &Fade::Finish_OffSceneobjs)
      .Field("thisobjdestroy", &Fade::thisobjdestroy)
      .Timer("cycle", &Fade::CycleClock);
}

namespace {

// A fade that does not move: as long as any wait.
constexpr double kNever = 1e9;

// Counts only objects whose own active flag differs from what the list would set; entries that
// name no object are skipped.
bool WouldSwitch(const std::vector<Handle<GameObject>>& on, const std::vector<Handle<GameObject>>& off) {
  for (const auto& o : on)
    if (const GameObject* object = o.Get(); object && !object->is_active_self()) return true;
  for (const auto& o : off)
    if (const GameObject* object = o.Get(); object && object->is_active_self()) return true;
  return false;
}

}  // namespace

bool Fade::IsTimed() const {
  return thisobjdestroy || WouldSwitch(OnSceneobjs, OffSceneobjs) || WouldSwitch(Finish_OnSceneobjs, Finish_OffSceneobjs);
}

double Fade::StageSecondsToChange() const {
  const double per_second = Move::kTicksPerSecond;
  // Alpha 0.25 at speed 0.01 and 220 ticks a second leaves 0.75 / 2.2, about 0.34 s. A speed of
  // zero or less never reaches full alpha, hence kNever, which also avoids dividing by zero.
  if (Phase == kPhaseFadingIn && !SkipFadein)
    return FadeinSpeed > 0 ? std::max(0.0, (1.0 - color.a) / (FadeinSpeed * per_second)) : kNever;
  if (Phase == kPhaseFadingOut)
    return FadeoutSpeed > 0 ? std::max(0.0, color.a / (FadeoutSpeed * per_second)) : kNever;
  // With SkipFadein there is no fade-in to wait for: the next update switches at once.
  return 0;
}

void Fade::OnStart() {
  Phase = kPhaseBeforeStart;
  material_ = Handle<SpriteRenderer>(game_object().GetComponent<SpriteRenderer>());
  if (!material_) ThrowDataError(*this, "its object has no SpriteRenderer to fade");
  color = material_->color;
  if (!SkipFadein) {
    color.a = 0;
    Apply();
  }
  Phase = kPhaseFadingIn;
}

void Fade::Apply() {
  if (SpriteRenderer* material = material_.Get()) material->color = color;
}

void Fade::OnUpdate(double) {
  const float ticks = static_cast<float>(engine().time().stage_delta * Move::kTicksPerSecond);
  if (Phase == kPhaseFadingIn) {
    if (SkipFadein) {
      color.a = 1;
      Apply();
    } else {
      color.a += FadeinSpeed * ticks;
      Apply();
      if (color.a < 1) return;
    }
    Phase = kPhaseFadeinDone;
  }
  // A separate if, not an else: the frame that completes the fade-in also switches the objects and
  // takes the first fade-out step, with the full tick count of that frame.
  if (Phase == kPhaseFadeinDone) {
    SwitchObjects(OnSceneobjs, OffSceneobjs);
    Phase = kPhaseFadingOut;
  }
  if (Phase == kPhaseFadingOut) {
    color.a -= FadeoutSpeed * ticks;
    Apply();
    if (color.a <= 0) {
      SwitchObjects(Finish_OnSceneobjs, Finish_OffSceneobjs);
      if (thisobjdestroy) engine().Destroy(game_object());
      // The fade-in block lies above, so the new cycle takes its first step in the next update.
      Phase = kPhaseFadingIn;
    }
  }
}

}  // namespace pb
