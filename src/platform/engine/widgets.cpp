// The engine's widgets: Image, SpriteRenderer, Text, Button.
#include <algorithm>

#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/text.h"

namespace pb {

// Image and Text pass their colour through this, so both follow the Button on their object. The
// disabled state is tested first and scales all four channels, alpha included: opaque white
// becomes 0.6 throughout. A press scales only red, green and blue, and needs `transition` to be
// set.
Color ButtonTint(const GameObject& object, Color color) {
  const Button* button = object.GetComponent<Button>();
  if (!button) return color;
  if (!button->interactable) return {color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, color.a * 0.6f};
  if (button->transition && button->is_pressed()) return {color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, color.a};
  return color;
}

void Image::Describe(TypeInfo<Image>& t) {
  t.Field("enabled", &Image::enabled)
      .Field("sprite", &Image::sprite)
      .Field("color", &Image::color)
      .Field("raycast", &Image::raycast)
      .Field("preserve_aspect", &Image::preserve_aspect);
}

void Image::Draw(Renderer& renderer) const {
  Rect rect = game_object().WorldRect();
  Color tint = ButtonTint(game_object(), color);
  // With no sprite the image is still drawn, as a plain rectangle in the tint.
  if (sprite.IsEmpty()) renderer.FillRect(rect, tint);
  else if (preserve_aspect) renderer.DrawSpriteFitted(sprite, rect, tint);
  else renderer.DrawSprite(sprite, rect, tint);
}

void SpriteRenderer::Describe(TypeInfo<SpriteRenderer>& t) {
  t.Field("enabled", &SpriteRenderer::enabled).Field("sprite", &SpriteRenderer::sprite).Field("color", &SpriteRenderer::color);
}

void SpriteRenderer::Draw(Renderer& renderer) const {
  if (!sprite.IsEmpty()) renderer.DrawSprite(sprite, game_object().WorldRect(), color);
}

void Text::Describe(TypeInfo<Text>& t) {
  t.Field("enabled", &Text::enabled)
      .Field("text", &Text::text)
      .Field("font_size", &Text::font_size)
      .Field("color", &Text::color)
      .Field("align", &Text::align, OneOf{{"left", "center", "right"}})
      .Field("valign", &Text::valign, OneOf{{"top", "middle", "bottom"}})
      .Field("line_spacing", &Text::line_spacing)
      .Field("bold", &Text::bold)
      .Field("raycast", &Text::raycast)
      .Field("padding", &Text::padding)
      .Field("scalable", &Text::scalable);
}

TextStyle Text::Style() const {
  TextStyle style;
  // A font_size of 40 at a vertical world scale of 0.5 and a text_scale of 1.5 gives 30, or 20
  // when the text is not scalable.
  style.font_size = font_size * game_object().WorldScale().y * (scalable ? engine().text_scale() : 1.0f);
  style.color = ButtonTint(game_object(), color);
  // A value other than the two tested falls back to left here, and to top on the next line.
  style.h_align = align == "center" ? HAlign::kCenter : align == "right" ? HAlign::kRight : HAlign::kLeft;
  style.v_align = valign == "middle" ? VAlign::kMiddle : valign == "bottom" ? VAlign::kBottom : VAlign::kTop;
  style.line_spacing = line_spacing;
  style.is_bold = bold;
  // A negative visible_chars leaves the style's own default in place. The count applies only to
  // the string held in `revealing`: while `text` differs from it, the style gets 0.
  if (visible_chars >= 0) style.visible_chars = revealing == text ? visible_chars : 0;
  return style;
}

Rect Text::InnerRect() const {
  Rect r = game_object().WorldRect();
  const float p = padding * game_object().WorldScale().y;
  // Padding of 10 at a vertical scale of 2 takes 20 from each side: a 100 by 30 rect becomes 60
  // wide, and its height, which would be -10, is held at 0.
  return {r.x + p, r.y + p, std::max(0.f, r.w - 2 * p), std::max(0.f, r.h - 2 * p)};
}

void Text::Draw(Renderer& renderer) const {
  if (!text.empty()) renderer.DrawText(text, InnerRect(), Style());
}

void Button::Describe(TypeInfo<Button>& t) {
  t.Field("interactable", &Button::interactable).Field("transition", &Button::transition).Field("on_click", &Button::on_click, ValueKind::kClickBindings);
}

void Button::Click() {
  if (!interactable) return;
  const TypeRegistry& registry = engine().registry();
  // A call may destroy or switch anything, this button included: work on copies and re-check.
  auto bindings = on_click;
  auto listeners = listeners_;
  Handle<Button> self(this);
  for (const auto& b : bindings) {
    // Resolved for each binding right before use, since an earlier call may have removed this
    // target; a null one is skipped and the remaining bindings still run.
    GameObject* target = b.target.Get();
    if (!target) continue;
    for (const auto& c : target->components()) {
      const TypeDescriptor* d = registry.FindFor(*c);
      if (!d || d->name != b.component) continue;
      if (const OperationInfo* op = d->FindOperation(b.operation)) op->call(*c, b.arg);
      // Only the first component of the named type gets the call. Leaving the loop here also
      // avoids stepping on through a list that the call may have changed.
      break;
    }
  }
  // Listeners run after the bindings. One added during this click is not in the copy, so it is not
  // called this time.
  for (auto& listener : listeners) listener();
  (void)self;
}

void FieldCodec<ClickBinding>::Read(const nlohmann::json& j, ClickBinding& v, LoadContext& context) {
  if (!j.is_object()) throw LoadError("expected {\"target\": \"#id\", \"call\": \"Type.Operation\"}, got " + JsonKindName(j));
  for (auto& [key, value] : j.items())
    if (key != "target" && key != "call" && key != "arg") throw LoadError("unknown key \"" + key + "\"");
  if (!j.contains("target") || !j.contains("call") || !j["call"].is_string())
    throw LoadError("a click binding needs \"target\" and \"call\"");
  FieldCodec<Handle<GameObject>>::Read(j["target"], v.target, context);
  std::string call = j["call"].get<std::string>();
  // The split is at the first dot: "Door.Open" gives the component Door and the operation Open.
  auto dot = call.find('.');
  if (dot == std::string::npos) throw LoadError("call: expected \"Type.Operation\", got \"" + call + "\"");
  v.component = call.substr(0, dot);
  v.operation = call.substr(dot + 1);
  const TypeDescriptor* d = context.registry().Find(v.component);
  if (!d) throw LoadError("call: unknown component type \"" + v.component + "\"");
  const OperationInfo* op = d->FindOperation(v.operation);
  if (!op) throw LoadError("call: " + v.component + " has no operation \"" + v.operation + "\"");
  bool has_component = false;
  // The target's components must exist by now, since the binding is rejected unless one of them
  // has the named type. A null target is rejected the same way.
  if (GameObject* target = v.target.Get())
    for (const auto& c : target->components())
      if (c->type_name() == v.component) has_component = true;
  if (!has_component) throw LoadError("target " + j["target"].dump() + " has no " + v.component);
  const bool has_arg = j.contains("arg");
  // Without "arg" this is a null value, which fails each type test below, and need() then reports
  // "none".
  const nlohmann::json& arg = has_arg ? j["arg"] : nlohmann::json();
  auto need = [&](const char* what) { return LoadError("arg: " + call + " takes " + what + ", got " + (has_arg ? JsonKindName(arg) : "none")); };
  switch (op->arg_kind) {
    case ArgKind::kNone:
      if (has_arg) throw need("no argument");
      v.arg = std::monostate{};
      break;
    case ArgKind::kInt:
      // A number written as 2.0 is refused here, while kFloat accepts 2 as well as 2.0.
      if (!arg.is_number_integer()) throw need("an integer");
      v.arg = arg.get<int>();
      break;
    case ArgKind::kFloat:
      if (!arg.is_number()) throw need("a number");
      v.arg = arg.get<float>();
      break;
    case ArgKind::kBool:
      if (!arg.is_boolean()) throw need("true or false");
      v.arg = arg.get<bool>();
      break;
    case ArgKind::kString:
      if (!arg.is_string()) throw need("a string");
      v.arg = arg.get<std::string>();
      break;
  }
}

void FieldCodec<ClickBinding>::Copy(const ClickBinding& src, ClickBinding& dst, const CloneMap& map) {
  dst = src;
  // The assignment above settles every member but the target, which goes through the handle's
  // codec because that is what takes the clone map.
  FieldCodec<Handle<GameObject>>::Copy(src.target, dst.target, map);
}

}  // namespace pb
