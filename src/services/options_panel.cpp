/*
 * Turns button presses on the options screen into calls on the OptionsManager and redraws the rows
 * from what the manager then holds. The panel keeps no option values itself: setters go through
 * Change, volume buttons through Step, and both end in Refresh. Opening activates the object,
 * redraws it and pauses game time; the pause is lifted in OnDisable. With no manager in the scene
 * the panel still opens and shows the defaults, but it changes and pauses nothing.
 */
#include "services/options_panel.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "services/options_manager.h"

namespace pb {

namespace {

// Sets the sprite of each button in the row, so the previous choice is cleared in the same pass.
// Empty handles and buttons without an Image are skipped but keep their index, and a `chosen` past
// the end leaves the whole row plain.
void Highlight(const std::vector<Handle<GameObject>>& buttons, size_t chosen, const SpriteRef& on, const SpriteRef& off) {
  for (size_t i = 0; i < buttons.size(); ++i)
    if (GameObject* button = buttons[i].Get())
      if (Image* image = button->GetComponent<Image>()) image->sprite = i == chosen ? on : off;
}

}  // namespace

void OptionsPanel::Describe(TypeInfo<OptionsPanel>& t) {
  t.Field("size_buttons", &OptionsPanel::size_buttons)
      .Field("speed_buttons", &OptionsPanel::speed_buttons)
      .Field("auto_buttons", &OptionsPanel::auto_buttons)
      .Field("skip_buttons", &OptionsPanel::skip_buttons)
      .Field("bgm_text", &OptionsPanel::bgm_text)
      .Field("se_text", &OptionsPanel::se_text)
      .Field("selected_sprite", &OptionsPanel::selected_sprite)
      .Field("plain_sprite", &OptionsPanel::plain_sprite)
      .Operation("Open", &OptionsPanel::Open)
      .Operation("Close", &OptionsPanel::Close)
      .Operation("SetTextSize", &OptionsPanel::SetTextSize)
      .Operation("SetMessageSpeed", &OptionsPanel::SetMessageSpeed)
      .Operation("SetAutoAdvance", &OptionsPanel::SetAutoAdvance)
      .Operation("SetSkip", &OptionsPanel::SetSkip)
      .Operation("BgmStep", &OptionsPanel::BgmStep)
      .Operation("SeStep", &OptionsPanel::SeStep)
      .Operation("ResetDefaults", &OptionsPanel::ResetDefaults);
}

void OptionsPanel::Open() {
  game_object().SetActive(true);
  Refresh();
  if (OptionsManager* options = Find<OptionsManager>(*this)) options->SetPanelOpen(true);
}

// Only hides the object; OnDisable tells the manager, so the pause must not be lifted here too.
void OptionsPanel::Close() { game_object().SetActive(false); }

// Closing by any road (the close button, the scene going away) lets game time go on.
void OptionsPanel::OnDisable() {
  if (OptionsManager* options = Find<OptionsManager>(*this)) options->SetPanelOpen(false);
}

void OptionsPanel::Change(const char* name, int value) {
  // Set refuses a wrong value by returning a text, which is dropped here; Refresh then shows the
  // options still in force.
  if (OptionsManager* options = Find<OptionsManager>(*this)) options->Set(name, value);
  Refresh();
}

void OptionsPanel::Step(const char* name, int direction) {
  OptionsManager* options = Find<OptionsManager>(*this);
  if (!options) return;
  const int now = options->Get(name).value_or(100);
  // Going up rounds down before adding a step, and going down rounds up before taking one off.
  // With a step of 20, 50 goes up to (2 + 1) * 20 = 60 and down to (69 / 20 - 1) * 20 = 40; 60
  // goes to 80 or 40. A direction of 0 counts as down.
  const int step = OptionsManager::kVolumeStep;
  // A volume between steps (set by a script) moves to the neighbouring step.
  int next = direction > 0 ? (now / step + 1) * step : ((now + step - 1) / step - 1) * step;
  // At the ends the sum overshoots: 100 up gives 120 and 0 down gives -20, which become 100 and 0.
  next = std::clamp(next, 0, 100);
  // A press at either end is no change, so it is not saved, traced or counted.
  if (next != now) options->Set(name, next);
  Refresh();
}

void OptionsPanel::SetTextSize(int percent) { Change("text_size", percent); }
void OptionsPanel::SetMessageSpeed(int speed) { Change("message_speed", speed); }
void OptionsPanel::SetAutoAdvance(int on) { Change("auto_advance", on); }
void OptionsPanel::SetSkip(int read_only) { Change("skip", read_only); }
void OptionsPanel::BgmStep(int direction) { Step("bgm", direction); }
void OptionsPanel::SeStep(int direction) { Step("se", direction); }

void OptionsPanel::ResetDefaults() {
  if (OptionsManager* options = Find<OptionsManager>(*this)) options->ResetDefaults();
  Refresh();
}

void OptionsPanel::Refresh() {
  const OptionsManager* manager = Find<OptionsManager>(*this);
  const PlayerOptions o = OptionsManager::Current(engine());
  // The index must follow the order of size_buttons: 100, 125, 150.
  const size_t size_index = o.text_size == 150 ? 2 : o.text_size == 125 ? 1 : 0;
  Highlight(size_buttons, size_index, selected_sprite, plain_sprite);
  Highlight(speed_buttons, static_cast<size_t>(o.message_speed), selected_sprite, plain_sprite);
  Highlight(auto_buttons, o.auto_advance ? 1 : 0, selected_sprite, plain_sprite);
  Highlight(skip_buttons, o.skip_read_only ? 1 : 0, selected_sprite, plain_sprite);
  // PlayerOptions carries no volumes, so these come from the manager by name, with 100 when there
  // is no manager.
  auto percent = [&](const char* name) {
    return std::to_string(manager ? manager->Get(name).value_or(100) : 100) + "%";
  };
  if (Text* t = bgm_text.Get()) t->text = percent("bgm");
  if (Text* t = se_text.Get()) t->text = percent("se");
}

}  // namespace pb
