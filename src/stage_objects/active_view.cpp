/*
 * Polls the on/off state of the listed objects each frame and runs its effects the first time the
 * condition holds. OnCreate looks up the controllers, OnUpdate tests ConditionHolds and sets the
 * latch, and ActProcessing does the message, the item and the switching in that order. A
 * controller that was not found raises an error only when firing needs it.
 */
#include "stage_objects/active_view.h"

#include "stage/message_controller.h"
#include "services/game_services.h"
#include "stage_objects/item_list_controller.h"

namespace pb {

namespace {
// An entry that names no object counts as off.
bool IsOn(const Handle<GameObject>& o) { return o && o->is_active_self(); }
}  // namespace

void ActiveView::Describe(TypeInfo<ActiveView>& t) {
  t.Field("Active_objs", &ActiveView::Active_objs)
      .Field("NonActive_objs", &ActiveView::NonActive_objs)
      .Field("Onmessage", &ActiveView::Onmessage)
      .Field("message", &ActiveView::message)
      .Field("chara", &ActiveView::chara, ValueKind::kSpeaker)
      .Field("item_id", &ActiveView::item_id)
      .Field("finish_on_objs", &ActiveView::finish_on_objs)
      .Field("finish_off_objs", &ActiveView::finish_off_objs)
      .State("isActProcessing", &ActiveView::isActProcessing);
}

void ActiveView::OnCreate() {
  mcontroller = FindStageController<MessageController>(*this);
  icontroller = FindStageController<ItemListController>(*this);
}

// A filled NonActive_objs decides alone, and Active_objs is then not looked at. With both lists
// empty the result is false, so a watcher without objects does not fire.
bool ActiveView::ConditionHolds() const {
  if (!NonActive_objs.empty()) {
    for (const auto& o : NonActive_objs)
      if (IsOn(o)) return false;
    return true;
  }
  if (Active_objs.empty()) return false;
  // An entry that names no object makes this list fail, whereas in NonActive_objs it is passed
  // over as off.
  for (const auto& o : Active_objs)
    if (!IsOn(o)) return false;
  return true;
}

void ActiveView::OnUpdate(double) {
  if (isActProcessing || !ConditionHolds()) return;
  // Latched before the effects run, so that whatever they switch cannot make it fire again.
  isActProcessing = true;
  ActProcessing();
}

void ActiveView::ActProcessing() {
  if (Onmessage) {
    MessageController* box = mcontroller.Get();
    if (!box) ThrowDataError(*this, "no MessageController on the \"GameController\" object");
    box->SetMessage(message, chara);
    if (item_id != 0) {
      ItemListController* items = icontroller.Get();
      if (!items) ThrowDataError(*this, "no ItemListController on the \"GameController\" object");
      items->GetItem(item_id);
    }
  }
  SwitchObjects(finish_on_objs, finish_off_objs);
}

}  // namespace pb
