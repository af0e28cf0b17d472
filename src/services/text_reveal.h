#pragma once
// TextReveal: types out the Text on its object at the player's message speed (OptionsManager).
// Each new text starts from its first letter; at "instant" (the default) every text shows whole at
// once and nothing here changes what is drawn. While a text is being typed, `catcher` (an object
// over the box that takes taps, wired to ShowAll) is on, so the first tap shows the whole text and
// the next tap reaches the box beneath as usual.
#include "platform/engine/component.h"
#include "platform/engine/text.h"
#include "platform/engine/type_info.h"

namespace pb {

class TextReveal : public Component {
 public:
  Handle<GameObject> catcher;

  static void Describe(TypeInfo<TextReveal>& t);
  void OnUpdate(double dt) override;
  void OnDisable() override;

  // Shows the whole text at once and switches the catcher off.
  void ShowAll();
  // True while part of the text is still hidden.
  bool IsTyping() const;

 private:
  Text* Widget() const;
  void SetCatcher(bool is_on);
  double shown_ = 0;
  int total_ = 0;
};

}  // namespace pb
