#include "menus/menu_switch.h"

namespace pb {

void MenuSwitch::Describe(TypeInfo<MenuSwitch>& t) {
  t.Field("on_objs", &MenuSwitch::on_objs).Field("off_objs", &MenuSwitch::off_objs).Operation("Switch", &MenuSwitch::Switch);
}

void MenuSwitch::Switch() {
  // Copies: switching an object may switch this component's own object off.
  auto on = on_objs;
  auto off = off_objs;
  for (auto& o : on)
    if (o) o->SetActive(true);
  for (auto& o : off)
    if (o) o->SetActive(false);
}

}  // namespace pb
