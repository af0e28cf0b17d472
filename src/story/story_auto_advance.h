#pragma once
// StoryAutoAdvance: with the player's option "auto-advance" on, goes on to the next line by itself
// once the line on screen has been shown whole for its reading time. It waits while a choice block
// is on offer, during a blackout, while the player pages through the log and while the options
// panel pauses the game; with the option off (the default) it does nothing.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"
#include "services/text_reveal.h"
#include "story/story_controller.h"

namespace pb {

class StoryAutoAdvance : public Component {
 public:
  Handle<StoryController> controller;
  Handle<TextReveal> reveal;  // the message's typing, if any

  static void Describe(TypeInfo<StoryAutoAdvance>& t);
  void OnUpdate(double dt) override;

  // Seconds a line stays once shown whole: a pause plus a time per letter, where a Latin letter
  // counts less than a kana or an ideograph (it carries less).
  static double ReadingSeconds(const std::string& text);

 private:
  std::string line_;
  double waited_ = 0;
};

}  // namespace pb
