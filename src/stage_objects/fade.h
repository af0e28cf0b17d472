#pragma once
// Fade: fades its object's SpriteRenderer in, switches objects, fades it out and switches more
// objects, then starts over (or destroys its object). Alpha changes by a speed per tick of 1/220 s,
// scaled by the frame's duration on the stage clock like Move.
//
// Alpha is never clamped: the fade-out starts from what the fade-in reached (possibly above 1) and
// the next fade-in from what the fade-out reached (possibly below 0). An object that is not
// destroyed therefore blinks for ever and switches both pairs of lists in every cycle; with
// SkipFadein it jumps to full alpha at the start of every cycle.
#include <vector>

#include "platform/engine/component.h"
#include "platform/base/geometry.h"
#include "platform/engine/type_info.h"

namespace pb {

class SpriteRenderer;

class Fade : public Component {
 public:
  // Phases: before the start, fading in, fade-in done (passed within one frame), fading out.
  static constexpr int kPhaseBeforeStart = 0;
  static constexpr int kPhaseFadingIn = 1;
  static constexpr int kPhaseFadeinDone = 2;
  static constexpr int kPhaseFadingOut = 3;

  Color color;                                      // working colour; only its alpha changes
  int Phase = kPhaseBeforeStart;
  float FadeinSpeed = 0;                            // alpha per tick while fading in
  float FadeoutSpeed = 0;                           // alpha per tick while fading out
  bool SkipFadein = false;                          // start every cycle at full alpha
  std::vector<Handle<GameObject>> OnSceneobjs;      // switched on, then Off... off, when the fade-in ends
  std::vector<Handle<GameObject>> OffSceneobjs;
  std::vector<Handle<GameObject>> Finish_OnSceneobjs;   // the same when the fade-out ends
  std::vector<Handle<GameObject>> Finish_OffSceneobjs;
  bool thisobjdestroy = false;                      // destroy the own object when the fade-out ends

  // A fade is timed while a switch to come would change something: it destroys its object, or an
  // object of an on list is off or one of an off list is on. A fade whose switches find everything
  // as they leave it changes nothing however long it runs (until a tap changes those objects).
  bool IsTimed() const override;
  // Until the phase in hand ends (where the switches are).
  double StageSecondsToChange() const override;

  // Where a fade that switches objects stands in its cycle: the phase and the alpha it has
  // reached, which together decide the frame of every switch to come (zero for one that only
  // shows).
  std::pair<int, float> CycleClock() const { return IsTimed() ? std::pair{Phase, color.a} : std::pair{0, 0.0f}; }

  static void Describe(TypeInfo<Fade>& t);

  // Takes the material colour and, unless SkipFadein, makes it transparent. Its object must have a
  // SpriteRenderer (an error of the scene data otherwise).
  void OnStart() override;
  void OnUpdate(double dt) override;

 private:
  void Apply();

  Handle<SpriteRenderer> material_;
};

}  // namespace pb
