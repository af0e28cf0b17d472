#pragma once
// ItemDropView: a target on which one key item works. The player takes the item into the hand in
// the inventory, then taps the target: on the release, if the held item is the key (0: nothing in
// hand), the item is used up, the reward is handed out, the effects play and the finish lists are
// switched. Anything else is ignored, as is a tap while the message box is open.
#include <string>
#include <vector>

#include "platform/engine/button.h"
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class MessageController;
class ItemListController;
class StageController;

class ItemDropView : public Component {
 public:
  int key_item_id = 0;        // the item that works here; 0: a tap with nothing in hand works
  std::string message;        // shown on success; none when empty
  std::string chara;
  int item_id = 0;            // handed out on success; 0 none
  std::vector<Handle<GameObject>> finish_on_objs;
  std::vector<Handle<GameObject>> finish_off_objs;
  std::vector<int> se_num;    // played together on success
  bool clear_flg = false;     // success counts as one of the stage's clear conditions
  Handle<MessageController> mcontroller;
  Handle<ItemListController> icontroller;
  Handle<StageController> scontroller;

  static void Describe(TypeInfo<ItemDropView>& t);

  void ListEffectsAhead(const Resources&, std::vector<int>& effects) const override {
    effects.insert(effects.end(), se_num.begin(), se_num.end());
  }
  void OnCreate() override;
  bool TakesPointer() const override { return true; }
  void OnPointerUp() override;
  // Uses `iid` on this target; true if it was the key.
  bool ItemDroped(int iid);

 private:
  // Holds the object's button back for 0.1 s, so that the release that used the item is not also
  // a click on it. However the hold ends (its time is up, a newer hold replaces it, the object is
  // switched off or destroyed) the button takes taps again.
  Sequence BtnLoad(Handle<Button> btn);
  // Makes the held button interactable again when BtnLoad's frame goes, however it ends. A member
  // type, not a local one: the coroutine's frame is a type with linkage, and its fields need it too.
  struct ButtonRelease;
  SequenceHandle hold_;
};

}  // namespace pb
