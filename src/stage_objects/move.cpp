/*
 * Moves an object at constant speed on a tick clock and runs two one-time steps, one at the stop
 * and one that switches objects. OnUpdate advances both counters and calls StopProcessing and
 * ActProcessing when their times are reached, each behind its own latch. StageSecondsToChange
 * works out from the same counters how far off the nearer step is.
 */
#include "stage_objects/move.h"

#include <algorithm>
#include <limits>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "services/sound_manager.h"
#include "stage/message_controller.h"
#include "services/game_services.h"

namespace pb {

namespace {
constexpr int kSeHeroCry = 32;
constexpr int kSeHeroCryEnd = 33;
}  // namespace

void Move::Describe(TypeInfo<Move>& t) {
  t.Field("XSpeed", &Move::XSpeed)
      .Field("YSpeed", &Move::YSpeed)
      .Field("StopTime", &Move::StopTime)
      .Field("ObjActTime", &Move::ObjActTime)
      .Field("messages", &Move::messages)
      .Field("chara", &Move::chara, ValueKind::kSpeaker)
      .Field("OnSceneobjs", &Move::OnSceneobjs)
      .Field("OffSceneobjs", &Move::OffSceneobjs)
      .State("isStopProcessing", &Move::isStopProcessing)
      .State("isActProcessing", &Move::isActProcessing)
      .Timer("StopCount", &Move::StopCount, &Move::IsStopCounting)
      .Timer("ObjActCount", &Move::ObjActCount, &Move::IsActCounting);
}

bool Move::IsHeroCry() const { return !messages.empty() && messages[0] == kHeroMessage; }

void Move::OnStart() {
  pos = game_object().position;
  mcontroller = FindStageController<MessageController>(*this);
  if (IsHeroCry()) PlaySoundEffect(*this, kSeHeroCry);
}

void Move::OnUpdate(double) {
  // A stage frame of 1/60 s is about 3.67 ticks, so a speed of 0.5 moves the object about 1.83
  // pixels.
  const double ticks = engine().time().stage_delta * kTicksPerSecond;
  StopCount += ticks;
  ObjActCount += ticks;
  // The counter has already advanced, so a frame that passes StopTime does not move the object.
  // With StopTime 10 and 4 ticks a frame it moves at 4 and 8, and at 12 it only stops.
  if (StopCount <= StopTime) {
    pos.x += static_cast<float>(XSpeed * ticks);
    pos.y += static_cast<float>(YSpeed * ticks);
    game_object().position = pos;
  }
  if (!isStopProcessing && StopCount >= StopTime) {
    isStopProcessing = true;
    StopProcessing();
  }
  if (!isActProcessing && ObjActCount >= ObjActTime) {
    isActProcessing = true;
    ActProcessing();
  }
}

double Move::StageSecondsToChange() const {
  // Infinity means that no step is left. Otherwise the nearer one counts: StopTime 440 at
  // StopCount 220 is 1 second away. A counter already past its time gives 0, not a negative wait.
  double ticks = std::numeric_limits<double>::infinity();
  if (!isStopProcessing) ticks = std::min(ticks, StopTime - StopCount);
  if (!isActProcessing) ticks = std::min(ticks, ObjActTime - ObjActCount);
  return std::max(0.0, ticks / kTicksPerSecond);
}

void Move::StopProcessing() {
  if (IsHeroCry()) {
    // Comes before the closing sound, which would otherwise be cut as well.
    if (SoundManager* sound = Find<SoundManager>(*this)) sound->StopSE();
    PlaySoundEffect(*this, kSeHeroCryEnd);
  }
  const int count = static_cast<int>(messages.size());
  if (count == 0) return;
  if (tap_count < 0 || tap_count >= count)
    ThrowDataError(*this, "tap_count " + std::to_string(tap_count) + " is outside messages (" + std::to_string(count) + ")");
  const std::string& message = messages[static_cast<size_t>(tap_count)];
  if (!IsBlankText(message)) {
    MessageController* box = mcontroller.Get();
    if (!box) ThrowDataError(*this, "no MessageController on the \"GameController\" object");
    box->SetMessage(message, chara);
  }
  if (tap_count + 1 < count) ++tap_count;
}

void Move::ActProcessing() { SwitchObjects(OnSceneobjs, OffSceneobjs); }

}  // namespace pb
