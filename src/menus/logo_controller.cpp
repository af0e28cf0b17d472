/*
 * Runs the boot scene: OnStart opens one notice chosen from the device language, and StartAnim
 * then runs a timed sequence that ends by loading the title. The sequence handle is the guard
 * against a second run.
 */
#include "menus/logo_controller.h"

#include "menus/language_switch.h"
#include "services/game_services.h"
#include "platform/engine/engine.h"

namespace pb {

void LogoController::Describe(TypeInfo<LogoController>& t) {
  t.Field("first_pop", &LogoController::first_pop)
      .Field("logo", &LogoController::logo)
      .Field("anim", &LogoController::anim)
      .Operation("StartAnim", &LogoController::StartAnim);
}

void LogoController::OnStart() {
  int slot = LanguageSlot(LanguageIndexForDevice(engine().platform().system_language));
  // The size test comes first so that the index is valid when the entry itself is tested.
  if (static_cast<size_t>(slot) >= first_pop.size() || !first_pop[slot])
    ThrowDataError(*this, "first_pop needs a notice at index " + std::to_string(slot) + " (0 Japanese, 1 Chinese, 2 English)");
  first_pop[slot]->SetActive(true);
}

void LogoController::StartAnim() {
  if (!logo_sequence_.IsDone()) return;
  logo_sequence_ = StartSequence(LogoSequence());
}

Sequence LogoController::LogoSequence() {
  if (logo) logo->SetActive(true);
  co_await Seconds{kLogoSeconds};
  if (logo) logo->SetActive(false);
  if (anim) anim->SetActive(true);
  co_await Seconds{kAnimSeconds};
  std::shared_ptr<SceneLoad> load = engine().scenes().LoadAsync("Title");
  // Cleared before the first wait, so that the loop below decides when the new scene may take
  // over.
  load->allow_activation = false;
  while (!load->is_done()) {
    if (load->progress() >= kActivationProgress) load->allow_activation = true;
    co_await NextFrame{};
  }
}

}  // namespace pb
