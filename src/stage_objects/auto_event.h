#pragma once
// AutoEvent: fires once, `wait_time` seconds after its object is first switched on: shows its
// first message, hands out its item and switches its finish lists when it has at most one message,
// and plays all of `se_num` together. Switching the object off during the wait ends it for good.
// An event with a message that comes due while the message box is open waits until it is closed,
// so that it never replaces a line the player is reading.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class MessageController;
class ItemListController;

class AutoEvent : public Component {
 public:
  std::vector<std::string> messages;  // only the first is ever shown
  std::string chara;
  int item_id = 0;
  std::vector<Handle<GameObject>> finish_on_objs;
  std::vector<Handle<GameObject>> finish_off_objs;
  std::vector<int> se_num;            // played together when the event fires
  float wait_time = 0;                // stage seconds from the first activation to firing
  int tap_count = 0;
  Handle<MessageController> mcontroller;
  Handle<ItemListController> icontroller;

  static void Describe(TypeInfo<AutoEvent>& t);

  void ListEffectsAhead(const Resources&, std::vector<int>& effects) const override {
    effects.insert(effects.end(), se_num.begin(), se_num.end());
  }
  void OnEnable() override;

 private:
  Sequence ClickEvent();
  bool IsBoxOpen() const;
  bool has_started_event_ = false;
};

}  // namespace pb
