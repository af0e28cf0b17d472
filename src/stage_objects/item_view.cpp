/*
 * Turns presses on one inventory slot into taking, putting back or explaining its item.
 * OnPointerDown handles the double-tap timer and the explanation, OnPointerUp toggles the held
 * item and its mark, and OnUpdate lets the timer run out. Both releases of a double tap count:
 * starting with an empty hand, the first takes the item and the second puts it back.
 */
#include "stage_objects/item_view.h"

#include "platform/engine/engine.h"
#include "stage/message_controller.h"
#include "stage/stage_controller.h"
#include "services/game_services.h"
#include "stage_objects/item_list_controller.h"

namespace pb {

namespace {
constexpr int kSeTakeItem = 17;

void SetMark(GameObject& slot, bool is_on) {
  if (GameObject* mark = slot.Child(0)) mark->SetActive(is_on);
}
}  // namespace

void ItemView::Describe(TypeInfo<ItemView>& t) { t.Field("item_id", &ItemView::item_id); }

void ItemView::OnCreate() {
  scontroller = FindStageController<StageController>(*this);
  mcontroller = FindStageController<MessageController>(*this);
  icontroller = FindStageController<ItemListController>(*this);
}

void ItemView::OnUpdate(double dt) {
  if (press_time < 0) return;
  const float sum = press_time + static_cast<float>(dt);
  // With 0.48 s counted, a frame of 0.03 s makes 0.51, which is over the limit, so the next press
  // counts as a first one.
  press_time = sum > kDoubleTapSeconds ? -1.0f : sum;
}

void ItemView::OnPointerDown() {
  if (press_time >= 0) {
    // Disarmed at once, so a third quick press starts a new pair.
    press_time = -1;
    ItemListController* items = icontroller.Get();
    MessageController* box = mcontroller.Get();
    if (!items || !box) ThrowDataError(*this, "no inventory or message box on the \"GameController\" object");
    if (item_id < 1 || static_cast<size_t>(item_id) > items->item_explains.size())
      ThrowDataError(*this, "item " + std::to_string(item_id) + " has no explanation (item_explains has " +
                                     std::to_string(items->item_explains.size()) + " entries)");
    box->SetMessage(items->item_explains[item_id - 1], "");
    return;
  }
  press_time = 0;
}

void ItemView::OnPointerUp() {
  StageController* stage = scontroller.Get();
  if (!stage) ThrowDataError(*this, "no StageController on the \"GameController\" object");
  if (stage->use_item == item_id) {
    SetHeldItem(*stage, 0);
    SetMark(game_object(), false);
    return;
  }
  SetHeldItem(*stage, item_id);
  // The item held before may belong to another slot, so the whole row is unmarked. This slot is
  // part of that row, so its own mark has to come afterwards.
  if (GameObject* parent = game_object().parent())
    for (const auto& slot : parent->children()) SetMark(*slot, false);
  SetMark(game_object(), true);
  PlaySoundEffect(*this, kSeTakeItem);
}

}  // namespace pb
