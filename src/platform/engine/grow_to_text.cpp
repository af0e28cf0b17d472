#include "platform/engine/grow_to_text.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace pb {

void GrowToText::Describe(TypeInfo<GrowToText>& t) {
  t.Field("text", &GrowToText::text)
      .Field("anchor", &GrowToText::anchor)
      .Field("max_height", &GrowToText::max_height)
      .Field("moves_with_top", &GrowToText::moves_with_top);
}

void GrowToText::Fit(float needed) {
  Text* widget = text.Get();
  if (!widget) return;
  GameObject& panel = game_object();
  GameObject& text_object = widget->game_object();
  if (!authored_) {
    authored_ = Authored{panel.position, panel.size, text_object.size.y, {}};
    for (const Handle<GameObject>& o : moves_with_top) authored_->followers_y.push_back(o ? o->position.y : 0.f);
  }
  const float scale = std::max(1e-6f, text_object.WorldScale().y);
  const float inner = widget->InnerRect().h / scale - (text_object.size.y - authored_->text_height);
  float extra = std::max(0.f, needed / scale - inner);
  if (max_height > 0) extra = std::min(extra, std::max(0.f, max_height - authored_->size.y));
  panel.size.y = authored_->size.y + extra;
  if (&text_object != &panel) text_object.size.y = authored_->text_height + extra;
  float shift = 0;
  if (anchor == "bottom") shift = -extra / 2;
  else if (anchor == "top") shift = extra / 2;
  panel.position.y = authored_->position.y + shift;
  const float top_shift = shift - extra / 2;
  for (size_t i = 0; i < moves_with_top.size() && i < authored_->followers_y.size(); ++i)
    if (GameObject* o = moves_with_top[i].Get()) o->position.y = authored_->followers_y[i] + top_shift;
}

}  // namespace pb
