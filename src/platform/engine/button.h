#pragma once
// Button: turns a click on its object into calls. Scene files wire it to operations:
//   "on_click": [{"target": "#gc", "call": "StageController.GoNextStage"},
//                {"target": "#sound", "call": "SoundManager.PlaySE", "arg": 17}]
// Code adds listeners. A button that is not interactable is drawn dimmed and calls nothing; it still
// takes the pointer, so nothing under it is clicked.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/graphic.h"

namespace pb {

struct ClickBinding {
  Handle<GameObject> target;
  std::string component;  // registered type name
  std::string operation;
  OpArg arg;
};

template <>
struct FieldCodec<ClickBinding> {
  static const char* Label() { return "click binding"; }
  static void Read(const nlohmann::json& j, ClickBinding& v, LoadContext& context);
  static void Copy(const ClickBinding& src, ClickBinding& dst, const CloneMap& map);
};

class Button : public Component {
 public:
  bool interactable = true;
  bool transition = true;  // press feedback (darkened while pressed)
  std::vector<ClickBinding> on_click;

  static void Describe(TypeInfo<Button>& t);

  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  bool is_pressed() const { return is_pressed_; }
  // Calls the bindings and listeners as a click would (if interactable).
  void Click();

  bool TakesPointer() const override { return true; }
  void OnPointerDown() override { is_pressed_ = true; }
  void OnPointerUp() override { is_pressed_ = false; }
  void OnDisable() override { is_pressed_ = false; }
  void OnClick() override { Click(); }

 private:
  std::vector<std::function<void()>> listeners_;
  bool is_pressed_ = false;
};

// How a Graphic on a button's object is tinted: dimmed when not interactable, darker while pressed.
Color ButtonTint(const GameObject& object, Color color);

}  // namespace pb
