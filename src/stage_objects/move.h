#pragma once
// Move: walks its object in a straight line, stops it after a set time (optionally with a message)
// and switches objects at a second set time. Time is counted in ticks of 1/220 s: every frame adds
// the frame's duration on the stage clock (platform/engine/time.h) x 220 to both counters and scales the speeds the same way, so speeds are
// distances per tick and the times are numbers of ticks, whatever the frame rate. It reacts to no
// tap; it stops by time alone.
//
// The hero's cry (kHeroMessage as the first message) comes with its own sounds: SE 32 when the
// object starts, and at the stop every playing effect is cut and SE 33 plays.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/base/geometry.h"
#include "platform/engine/type_info.h"
#include "stage/trigger_words.h"

namespace pb {

class MessageController;

class Move : public Component {
 public:
  static constexpr const char* kHeroMessage = trigger_words::kHeroCry;
  static constexpr double kTicksPerSecond = 220;

  Vec2 pos;                                   // the position as this component moves it
  float XSpeed = 0;                           // distance per tick along x (canvas pixels, right)
  float YSpeed = 0;                           // distance per tick along y (canvas pixels, down)
  int StopTime = 0;                           // ticks: moves while StopCount <= StopTime
  double StopCount = 0;
  int ObjActTime = 0;                         // ticks: the object step runs once ObjActCount reaches it
  double ObjActCount = 0;
  std::vector<std::string> messages;          // the stop step shows the first one
  std::string chara;                          // speaker of that message
  std::vector<Handle<GameObject>> OnSceneobjs;
  std::vector<Handle<GameObject>> OffSceneobjs;
  int tap_count = 0;                          // index of the message the stop step shows
  Handle<MessageController> mcontroller;
  bool isStopProcessing = false;              // latched once the stop step has run
  bool isActProcessing = false;               // latched once the object step has run

  bool IsTimed() const override { return !isStopProcessing || !isActProcessing; }
  double StageSecondsToChange() const override;
  bool IsStopCounting() const { return !isStopProcessing; }
  bool IsActCounting() const { return !isActProcessing; }

  static void Describe(TypeInfo<Move>& t);

  // The first time the object is active: takes its position, finds the message box, and plays
  // SE 32 for the hero's cry.
  void OnStart() override;
  void OnUpdate(double dt) override;

  // The stop: for the hero's cry every effect is cut and SE 33 plays; then messages[tap_count] is
  // shown unless it is blank.
  void StopProcessing();
  // OnSceneobjs on, then OffSceneobjs off.
  void ActProcessing();

 private:
  bool IsHeroCry() const;
};

}  // namespace pb
