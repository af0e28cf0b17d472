#pragma once
// MenuSwitch: the menus' way to open and close their pop-ups and to turn the pages of the opening
// and the ending from scene data. Switch() switches every object of on_objs on, then every object
// of off_objs off, each in list order (empty entries are passed over).
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class MenuSwitch : public Component {
 public:
  std::vector<Handle<GameObject>> on_objs;
  std::vector<Handle<GameObject>> off_objs;

  static void Describe(TypeInfo<MenuSwitch>& t);
  void Switch();
};

}  // namespace pb
