/*
 * Stretches a panel by one factor so that its text fits, and moves the panel's children and the
 * objects beside it to match. Each Fit starts from the authored placement, never from the last
 * grown one, so a shorter text brings the panel back. Rebase keeps that baseline up to date by
 * comparing the current placement with the one the previous Fit left.
 */
#include "platform/engine/grow_to_text.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace pb {

void GrowToText::Describe(TypeInfo<GrowToText>& t) {
  t.Field("text", &GrowToText::text)
      .Field("anchor", &GrowToText::anchor, OneOf{{"top", "middle", "bottom"}})
      .Field("max_height", &GrowToText::max_height)
      .Field("moves_with_top", &GrowToText::moves_with_top)
      .Field("moves_with_bottom", &GrowToText::moves_with_bottom);
}

GrowToText::Placement GrowToText::Current() const {
  const GameObject& panel = game_object();
  Placement p{panel.position, panel.size, text ? text->game_object().size.y : 0.f, {}, {}, {}};
  for (size_t i = 0; i < panel.ChildCount(); ++i) p.children_y.push_back(panel.Child(i)->position.y);
  // An empty handle still adds a 0, which keeps these lists in step with the handle lists by
  // index.
  for (const Handle<GameObject>& o : moves_with_top) p.top_followers_y.push_back(o ? o->position.y : 0.f);
  for (const Handle<GameObject>& o : moves_with_bottom) p.bottom_followers_y.push_back(o ? o->position.y : 0.f);
  return p;
}

void GrowToText::Rebase() {
  const Placement now = Current();
  // Children are paired by index, so after a change in their number, as on the first call, the
  // whole current placement becomes the baseline.
  if (!authored_ || !applied_ || now.children_y.size() != applied_->children_y.size()) {
    authored_ = now;
    return;
  }
  // Each value that is no longer what Fit left was placed anew by someone else: it is authored now.
  auto take = [](auto& authored, const auto& applied, const auto& current) {
    // If 500 was authored and Fit left 450, finding 450 keeps 500, but finding 470 makes 470 the
    // authored value.
    if (!(current == applied)) authored = current;
  };
  auto take_all = [&take](std::vector<float>& authored, const std::vector<float>& applied, const std::vector<float>& current) {
    for (size_t i = 0; i < authored.size() && i < applied.size() && i < current.size(); ++i) take(authored[i], applied[i], current[i]);
  };
  Placement& a = *authored_;
  const Placement& was = *applied_;
  take(a.position, was.position, now.position);
  take(a.size, was.size, now.size);
  take(a.text_height, was.text_height, now.text_height);
  take_all(a.children_y, was.children_y, now.children_y);
  take_all(a.top_followers_y, was.top_followers_y, now.top_followers_y);
  take_all(a.bottom_followers_y, was.bottom_followers_y, now.bottom_followers_y);
}

void GrowToText::Fit(float needed) {
  Text* widget = text.Get();
  if (!widget) return;
  GameObject& panel = game_object();
  GameObject& text_object = widget->game_object();
  Rebase();
  const Placement& a = *authored_;
  // Both heights are divisors below.
  if (a.size.y <= 0 || a.text_height <= 0) return;
  // The factor that gives the text's inner rect the height its lines need.
  const float scale = std::max(1e-6f, text_object.WorldScale().y);
  const float padding = 2 * widget->padding;
  // Dividing by the world scale turns canvas pixels into the text's own units. Needing 130 at
  // scale 1 with padding 10 a side and an authored height of 100 gives 150 / 100 = 1.5.
  float factor = std::max(1.f, (needed / scale + padding) / a.text_height);
  if (&text_object == &panel) factor = std::max(1.f, (needed / scale + padding) / a.size.y);
  // A limit below the authored height still leaves a factor of 1, so the panel never shrinks under
  // its authored size.
  if (max_height > 0) factor = std::min(factor, std::max(1.f, max_height / a.size.y));

  const float extra = a.size.y * (factor - 1);
  // Positions are centres, so growing by 100 with the bottom fixed moves the centre by -50. The
  // top edge then moves by -100 and the bottom edge by 0, which is what the followers get.
  float shift = 0;
  if (anchor == "bottom") shift = -extra / 2;
  else if (anchor == "top") shift = extra / 2;
  panel.size.y = a.size.y * factor;
  panel.position.y = a.position.y + shift;
  for (size_t i = 0; i < panel.ChildCount() && i < a.children_y.size(); ++i) panel.Child(i)->position.y = a.children_y[i] * factor;
  if (&text_object != &panel) text_object.size.y = a.text_height * factor;
  auto follow = [](const std::vector<Handle<GameObject>>& objects, const std::vector<float>& authored_y, float by) {
    for (size_t i = 0; i < objects.size() && i < authored_y.size(); ++i)
      if (GameObject* o = objects[i].Get()) o->position.y = authored_y[i] + by;
  };
  follow(moves_with_top, a.top_followers_y, shift - extra / 2);
  follow(moves_with_bottom, a.bottom_followers_y, shift + extra / 2);
  // Read back after all the writes, so that the next Rebase does not mistake the grown values for
  // authored ones.
  applied_ = Current();
}

}  // namespace pb
