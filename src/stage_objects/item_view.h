#pragma once
// ItemView: one inventory slot. A tap takes its item into the hand (StageController.use_item) and
// marks the slot, or puts the item back when it was already in hand; a second press within 0.5 s
// of the first shows the item's explanation (its release then puts the item back). It does not
// look at the message box.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class StageController;
class MessageController;
class ItemListController;

class ItemView : public Component {
 public:
  static constexpr double kDoubleTapSeconds = 0.5;

  int item_id = 0;
  // Seconds since the last press while a second press is awaited; -1 when none is awaited.
  float press_time = -1;
  Handle<StageController> scontroller;
  Handle<MessageController> mcontroller;
  Handle<ItemListController> icontroller;

  static void Describe(TypeInfo<ItemView>& t);

  void SetItemId(int i) { item_id = i; }

  void OnCreate() override;
  void OnUpdate(double dt) override;
  bool TakesPointer() const override { return true; }
  // The slots are rebuilt from ItemListController.get_items, and their marks follow
  // StageController.use_item; the places of the slots follow the order the items came in.
  bool IsViewOfState() const override { return true; }
  void OnPointerDown() override;
  void OnPointerUp() override;
};

}  // namespace pb
