/*
 * Settles the display language for the title scene, starts the menu music and leads on to the
 * other scenes. The language is set in OnCreate, while LanguageText and LanguageImage read it in
 * their OnStart.
 */
#include "menus/start_controller.h"

#include "menus/language_switch.h"
#include "services/game_services.h"
#include "platform/engine/engine.h"
#include "services/data_manager.h"
#include "services/game_save.h"

namespace pb {

void StartController::Describe(TypeInfo<StartController>& t) {
  t.Operation("GameStart", &StartController::GameStart)
      .Operation("OmakeStart", &StartController::OmakeStart)
      .Operation("Gengo", &StartController::Gengo);
}

void StartController::OnCreate() {
  SaveStore& save = engine().save();
  int detected = LanguageIndexForDevice(engine().platform().system_language);
  // The detected language is not saved: until the player uses a language switch, every visit to
  // the title detects it again.
  std::optional<int> saved = save.HasKey(save_keys::kLanguage) ? save.LoadInt(save_keys::kLanguage) : std::nullopt;
  // A saved choice wins over the device language.
  GameState::Of(*this).test_language = saved.value_or(detected);
  ApplyTextLanguage(engine(), GameState::Of(*this).test_language);
  engine().trace().Emit("language", {{"value", GameState::Of(*this).test_language}, {"source", saved ? "saved" : "detected"}});
}

void StartController::OnStart() { PlayMusic(*this, kMenuBgm); }

void StartController::GameStart() {
  SaveStore& save = engine().save();
  // Only the presence of the key counts, not its value. It is written before the scene change, so
  // the opening plays on the first start and later ones go straight to the stage select.
  if (!save.HasKey(save_keys::kOp)) {
    save.SaveInt(save_keys::kOp, 0);
    GoSceneFrom(*this, "Opning");
  } else {
    GoSceneFrom(*this, "StageSelect");
  }
}

void StartController::OmakeStart() { GoSceneFrom(*this, "Bonus"); }

void StartController::Gengo() {
  // With no image and an empty list the picture step does nothing; the language still changes and
  // is saved.
  SwitchLanguage(engine(), nullptr, {});
  engine().trace().Emit("language", {{"value", GameState::Of(*this).test_language}, {"source", "switched"}});
  ShowLanguageAgain(*this);
}

}  // namespace pb
