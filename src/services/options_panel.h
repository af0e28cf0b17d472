#pragma once
// OptionsPanel: the options screen that the title, the stage select and every stage open from
// their options button (prefab "options_panel"). Open shows it and pauses game time; Close hides
// it and lets time go on. Each row's buttons call a setter with the value they stand for; the
// chosen button of each row shows `selected_sprite`, the others `plain_sprite`.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/base/resources.h"
#include "platform/engine/text.h"
#include "platform/engine/type_info.h"

namespace pb {

class OptionsPanel : public Component {
 public:
  // Buttons in the order of their values: text size 100/125/150, message speed instant/slow/
  // normal/fast, auto-advance off/on, skip all/read only.
  std::vector<Handle<GameObject>> size_buttons, speed_buttons, auto_buttons, skip_buttons;
  Handle<Text> bgm_text;  // "60%"
  Handle<Text> se_text;
  SpriteRef selected_sprite, plain_sprite;

  static void Describe(TypeInfo<OptionsPanel>& t);
  void OnDisable() override;

  void Open();
  void Close();
  void SetTextSize(int percent);
  void SetMessageSpeed(int speed);
  void SetAutoAdvance(int on);
  void SetSkip(int read_only);
  // Volume up (+1) or down (-1) by one step of OptionsManager::kVolumeStep, within 0 to 100.
  void BgmStep(int direction);
  void SeStep(int direction);
  void ResetDefaults();

 private:
  void Change(const char* name, int value);
  void Step(const char* name, int direction);
  void Refresh();
};

}  // namespace pb
