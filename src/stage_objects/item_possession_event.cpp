/*
 * Trades one set of items for another as soon as the inventory holds the required set. OnUpdate
 * polls ItemListController until the latch isActProcessing is set, then GetProcessing makes the
 * exchange and switches the scene objects. Both controllers are looked up in OnCreate and checked
 * again before use.
 */
#include "stage_objects/item_possession_event.h"

#include "platform/engine/engine.h"
#include "stage/stage_controller.h"
#include "services/game_services.h"
#include "stage_objects/item_list_controller.h"

namespace pb {

void ItemPossessionEvent::Describe(TypeInfo<ItemPossessionEvent>& t) {
  t.Field("Possitem_ids", &ItemPossessionEvent::Possitem_ids)
      .Field("Getitem_ids", &ItemPossessionEvent::Getitem_ids)
      .Field("finish_on_objs", &ItemPossessionEvent::finish_on_objs)
      .Field("finish_off_objs", &ItemPossessionEvent::finish_off_objs)
      .Field("thisobjdestroy", &ItemPossessionEvent::thisobjdestroy)
      .State("isActProcessing", &ItemPossessionEvent::isActProcessing);
}

void ItemPossessionEvent::OnCreate() {
  icontroller = FindStageController<ItemListController>(*this);
  scontroller = FindStageController<StageController>(*this);
}

void ItemPossessionEvent::OnEnable() { isActProcessing = false; }

void ItemPossessionEvent::OnUpdate(double) {
  if (isActProcessing || Possitem_ids.empty()) return;
  ItemListController* items = icontroller.Get();
  if (!items) ThrowDataError(*this, "no ItemListController on the \"GameController\" object");
  for (int id : Possitem_ids)
    if (!items->HaveItem(id)) return;
  // Latched before the exchange, so items handed out that meet the condition again do not fire it
  // in the next frame.
  isActProcessing = true;
  GetProcessing();
}

void ItemPossessionEvent::GetProcessing() {
  ItemListController* items = icontroller.Get();
  StageController* stage = scontroller.Get();
  if (!items || !stage) ThrowDataError(*this, "no inventory or StageController on the \"GameController\" object");
  for (int id : Possitem_ids) items->UseItem(id);
  // UseItem leaves use_item alone, so without this a consumed item could stay in the hand. The
  // hand is emptied whichever item it holds.
  SetHeldItem(*stage, 0);
  for (int id : Getitem_ids) items->GetItem(id);
  SwitchObjects(finish_on_objs, finish_off_objs);
  if (thisobjdestroy) engine().Destroy(game_object());
}

}  // namespace pb
