/*
 * Runs a one-time event as a sequence spread over frames: wait, message, finish step, sounds.
 * OnEnable sets the latch, looks up the controllers and starts ClickEvent, which does the rest.
 * The message box is resolved again after the wait for it to close, since it may be gone by then.
 */
#include "stage_objects/auto_event.h"

#include "stage/message_controller.h"
#include "services/game_services.h"
#include "stage_objects/item_list_controller.h"

namespace pb {

void AutoEvent::Describe(TypeInfo<AutoEvent>& t) {
  t.Field("messages", &AutoEvent::messages)
      .Field("chara", &AutoEvent::chara, ValueKind::kSpeaker)
      .Field("item_id", &AutoEvent::item_id)
      .Field("finish_on_objs", &AutoEvent::finish_on_objs)
      .Field("finish_off_objs", &AutoEvent::finish_off_objs)
      .Field("se_num", &AutoEvent::se_num, ValueKind::kSoundEffect)
      .Field("wait_time", &AutoEvent::wait_time)
      .State("has_started_event", &AutoEvent::has_started_event_);
}

void AutoEvent::OnEnable() {
  // The latch is not cleared here, so switching the object off and on again does not start a
  // second wait.
  if (has_started_event_) return;
  has_started_event_ = true;
  mcontroller = FindStageController<MessageController>(*this);
  icontroller = FindStageController<ItemListController>(*this);
  StartSequence(ClickEvent());
}

Sequence AutoEvent::ClickEvent() {
  co_await StageSeconds{wait_time};
  const int count = static_cast<int>(messages.size());
  if (count > 0) {
    MessageController* box = mcontroller.Get();
    if (!box) ThrowDataError(*this, "no MessageController on the \"GameController\" object");
    // A message the player is reading is not replaced: the event waits until the box is closed.
    while (IsBoxOpen()) co_await NextFrame{};
    // IsBoxOpen is also false for a box that is gone, which ends the loop above; the event then
    // stops here without item, switches or sounds.
    box = mcontroller.Get();
    if (!box) co_return;
    box->SetMessage(messages[tap_count], chara);
  }
  // With tap_count at 0, a single message (1 < 1 fails) or none reaches the finish step. Two
  // messages (1 < 2) only raise the counter, so item and switches are left out, but the sounds
  // below still play.
  if (tap_count + 1 < count) {
    ++tap_count;
  } else {
    if (item_id != 0) {
      ItemListController* items = icontroller.Get();
      if (!items) ThrowDataError(*this, "no ItemListController on the \"GameController\" object");
      items->GetItem(item_id);
    }
    SwitchObjects(finish_on_objs, finish_off_objs);
  }
  for (int se : se_num) PlaySoundEffect(*this, se);
}

bool AutoEvent::IsBoxOpen() const {
  const MessageController* box = mcontroller.Get();
  return box && box->IsOpen();
}

}  // namespace pb
