#pragma once
// EventView: a tappable object that says one message per tap and, after its last message, hands
// out an item and switches its finish lists (every later tap repeats that last step). While the
// player possesses every key item of `permit_key_items`, taps run the permit sequence instead,
// with its own counter. Taps while the message box is open are ignored.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class MessageController;
class ItemListController;

class EventView : public Component {
 public:
  std::vector<std::string> messages;              // the normal sequence, one per tap
  std::string chara;                              // speaker of every message while charas is empty
  std::vector<std::string> charas;                // speaker per message; if set, at least one per message
  int item_id = 0;                                // handed out at the end of the normal sequence; 0 none
  std::vector<Handle<GameObject>> finish_on_objs;
  std::vector<Handle<GameObject>> finish_off_objs;
  std::vector<int> ses;                           // SE per message index; 0 or missing: none
  int tap_count = 0;                              // index of the next normal message
  std::vector<int> permit_key_items;              // all possessed: the permit sequence runs; empty: never
  std::vector<std::string> permit_messages;
  std::string permit_chara;
  int permit_item_id = 0;
  std::vector<Handle<GameObject>> permit_finish_on_objs;
  std::vector<Handle<GameObject>> permit_finish_off_objs;
  int permit_tap_count = 0;                       // index of the next permit message
  Handle<MessageController> mcontroller;
  Handle<ItemListController> icontroller;

  static void Describe(TypeInfo<EventView>& t);

  // Looks up the controllers and makes the object a button (no press feedback) that calls ClickEvent.
  // Its speakers' voices, its messages' effects and, when it hands out an item, the item's.
  void ListEffectsAhead(const Resources& resources, std::vector<int>& effects) const override;
  void OnCreate() override;
  void ClickEvent();
  // Whether a sequence still leads anywhere: its end step hands out an item or switches objects,
  // or one of its messages is a keyword. A sequence that only talks does not, so its counter does
  // not tell two states of the stage apart.
  bool IsNormalSequenceLive() const;
  bool IsPermitSequenceLive() const;

 private:
  void NormalStep();
  void PermitStep();
  void PlaySeAt(int t) const;
};

}  // namespace pb
