/*
 * Position and size are written again on each update, so a change of the watched object needs no
 * notice from it.
 */
#include "stage/active_layout.h"

namespace pb {

void ActiveLayout::Describe(TypeInfo<ActiveLayout>& t) {
  t.Field("watch", &ActiveLayout::watch)
      .Field("on_pos", &ActiveLayout::on_pos)
      .Field("off_pos", &ActiveLayout::off_pos)
      .Field("on_size", &ActiveLayout::on_size)
      .Field("off_size", &ActiveLayout::off_size);
}

void ActiveLayout::OnEnable() { Apply(); }

void ActiveLayout::OnUpdate(double) { Apply(); }

void ActiveLayout::Apply() {
  const bool is_on = watch && watch->is_active_self();
  GameObject& self = game_object();
  self.position = is_on ? on_pos : off_pos;
  const Vec2 size = is_on ? on_size : off_size;
  // A size with one zero side, such as {0, 40}, is still applied.
  if (size.x != 0 || size.y != 0) self.size = size;
}

}  // namespace pb
