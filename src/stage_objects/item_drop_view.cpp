/*
 * Compares the item in the player's hand with this target's key and, on a match, carries out the
 * whole exchange in one call. OnCreate looks up the three controllers. OnPointerUp turns away taps
 * during a message and passes stage->use_item to ItemDroped, which does the work and starts
 * BtnLoad to hold the button. hold_ keeps the current hold so that a newer one can replace it.
 */
#include "stage_objects/item_drop_view.h"

#include "stage/message_controller.h"
#include "stage/stage_controller.h"
#include "services/game_services.h"
#include "stage_objects/item_list_controller.h"

namespace pb {

namespace {
constexpr double kButtonHoldSeconds = 0.1;
}

void ItemDropView::Describe(TypeInfo<ItemDropView>& t) {
  t.Field("key_item_id", &ItemDropView::key_item_id)
      .Field("message", &ItemDropView::message)
      .Field("chara", &ItemDropView::chara, ValueKind::kSpeaker)
      .Field("item_id", &ItemDropView::item_id)
      .Field("finish_on_objs", &ItemDropView::finish_on_objs)
      .Field("finish_off_objs", &ItemDropView::finish_off_objs)
      .Field("se_num", &ItemDropView::se_num, ValueKind::kSoundEffect)
      .Field("clear_flg", &ItemDropView::clear_flg);
}

void ItemDropView::OnCreate() {
  mcontroller = FindStageController<MessageController>(*this);
  icontroller = FindStageController<ItemListController>(*this);
  scontroller = FindStageController<StageController>(*this);
}

void ItemDropView::OnPointerUp() {
  MessageController* box = mcontroller.Get();
  StageController* stage = scontroller.Get();
  if (!box || !stage) ThrowDataError(*this, "no message box or StageController on the \"GameController\" object");
  if (box->IsOpen()) return;
  ItemDroped(stage->use_item);
}

// A wrong item returns false before the controllers are checked and with nothing changed. The open
// message box is tested only in OnPointerUp, so a direct caller has to do that itself.
bool ItemDropView::ItemDroped(int iid) {
  if (iid != key_item_id) return false;
  MessageController* box = mcontroller.Get();
  ItemListController* items = icontroller.Get();
  StageController* stage = scontroller.Get();
  if (!box || !items || !stage)
    ThrowDataError(*this, "no message box, inventory or StageController on the \"GameController\" object");

  if (Button* button = game_object().GetComponent<Button>()) {
    // Cancelled before the new hold starts: the old one's release makes the button interactable
    // and would otherwise cut the new hold short.
    hold_.Cancel();
    hold_ = StartSequence(BtnLoad(Handle<Button>(button)));
  }
  if (!message.empty()) box->SetMessage(message, chara);
  items->UseItem(iid);
  // 0 is the empty hand, so the next release does not offer the used item again.
  SetHeldItem(*stage, 0);
  if (item_id != 0) items->GetItem(item_id);
  for (int se : se_num) PlaySoundEffect(*this, se);
  if (clear_flg) stage->GetClearFlg();
  SwitchObjects(finish_on_objs, finish_off_objs);
  return true;
}

struct ItemDropView::ButtonRelease {
  Handle<Button> button;
  // The button may be destroyed during the wait, so the handle is resolved only at release.
  ~ButtonRelease() {
    if (Button* b = button.Get()) b->interactable = true;
  }
};

Sequence ItemDropView::BtnLoad(Handle<Button> btn) {
  if (!btn) co_return;
  // Released when the coroutine's frame goes: at the end of the wait or when the sequence is ended.
  ButtonRelease release{btn};
  // Turned off only once the guard above exists, so that each way out from here turns it on again.
  btn->interactable = false;
  co_await Seconds{kButtonHoldSeconds};
}

}  // namespace pb
