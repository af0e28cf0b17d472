#pragma once
// StartController: the title scene. It settles the display language of the run (the saved
// "language", or else the device's), plays the menu music, and offers the game start (the opening
// on the very first start, the stage select afterwards) and the way into the bonus area.
//
// The language is settled when the component is created, which the engine does for every object of
// the scene before any component starts, so every LanguageImage and LanguageText of the title shows
// the settled language already on the very first boot.
//
// Trace: "language" {value, source: "saved" | "detected" | "switched"}.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class StartController : public Component {
 public:
  static constexpr int kMenuBgm = 0;

  static void Describe(TypeInfo<StartController>& t);

  void OnCreate() override;
  void OnStart() override;

  // "Opning" when "op" is missing (saving "op" = 0 first), otherwise "StageSelect".
  void GameStart();
  // "Bonus".
  void OmakeStart();
  // The title's language badge: the next language, as the menus' switch does (saved under
  // "language"), shown at once by every text and picture of the title.
  void Gengo();
};

}  // namespace pb
