#pragma once
// ItemPossessionEvent: fires in the first frame in which the player possesses every item of
// `Possitem_ids`: those items are used up (one copy each), the hand is emptied, `Getitem_ids` are
// handed out in order and the finish lists are switched. It fires again only after its object has
// been switched off and on.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class ItemListController;
class StageController;

class ItemPossessionEvent : public Component {
 public:
  std::vector<int> Possitem_ids;  // all possessed: fire; consumed on firing; empty: never
  std::vector<int> Getitem_ids;   // handed out on firing, in order
  std::vector<Handle<GameObject>> finish_on_objs;
  std::vector<Handle<GameObject>> finish_off_objs;
  bool thisobjdestroy = false;    // destroy the own object after firing
  bool isActProcessing = false;   // latched on firing, cleared each time the object is switched on
  Handle<ItemListController> icontroller;
  Handle<StageController> scontroller;

  static void Describe(TypeInfo<ItemPossessionEvent>& t);

  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate(double dt) override;
  void GetProcessing();
};

}  // namespace pb
