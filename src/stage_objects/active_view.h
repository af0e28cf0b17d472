#pragma once
// ActiveView: a watcher that fires once, in the first frame in which all of `NonActive_objs` are
// off (or, while that list is empty, all of `Active_objs` are on). Firing optionally shows a
// message and hands out an item, then switches the finish lists.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class MessageController;
class ItemListController;

class ActiveView : public Component {
 public:
  std::vector<Handle<GameObject>> Active_objs;     // all on: fire (only while NonActive_objs is empty)
  std::vector<Handle<GameObject>> NonActive_objs;  // all off: fire
  bool Onmessage = false;                          // firing shows `message` and hands out `item_id`
  std::string message;
  std::string chara;
  int item_id = 0;
  std::vector<Handle<GameObject>> finish_on_objs;
  std::vector<Handle<GameObject>> finish_off_objs;
  bool isActProcessing = false;                    // latched once fired
  Handle<MessageController> mcontroller;
  Handle<ItemListController> icontroller;

  static void Describe(TypeInfo<ActiveView>& t);

  void OnCreate() override;
  void OnUpdate(double dt) override;
  void ActProcessing();

 private:
  bool ConditionHolds() const;
};

}  // namespace pb
