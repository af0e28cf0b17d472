#pragma once
// EventView_02: a tappable object that only switches its finish lists, on every tap, whether or
// not the message box is open.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class EventView_02 : public Component {
 public:
  std::vector<Handle<GameObject>> finish_on_objs;
  std::vector<Handle<GameObject>> finish_off_objs;

  static void Describe(TypeInfo<EventView_02>& t);

  // Makes the object a button (no press feedback) that calls ClickEvent.
  void OnCreate() override;
  void ClickEvent();
};

}  // namespace pb
