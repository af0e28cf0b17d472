/*
 * Moves its object along a sine wave around the position recorded in OnEnable, and puts it back
 * there in OnDisable.
 */
#include "menus/menu_bob.h"

#include <cmath>
#include <numbers>

#include "platform/engine/game_object.h"

namespace pb {

void MenuBob::Describe(TypeInfo<MenuBob>& t) { t.Field("height", &MenuBob::height).Field("period", &MenuBob::period); }

void MenuBob::OnEnable() {
  rest_ = game_object().position;
  elapsed_ = 0;
}

void MenuBob::OnUpdate(double dt) {
  if (period <= 0) return;
  elapsed_ += dt;
  // With period 1.2 and height 24, 0.3 s gives a quarter turn and y = rest - 12.
  double phase = std::fmod(elapsed_ / period, 1.0) * 2 * std::numbers::pi;
  game_object().position = {rest_.x, rest_.y - static_cast<float>(std::sin(phase) * height * 0.5)};
}

void MenuBob::OnDisable() { game_object().position = rest_; }

}  // namespace pb
