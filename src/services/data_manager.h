#pragma once
// DataManager: the values one scene hands to the next (which stage, which episode, the display
// language). They live in static fields for the whole run and are never saved. The component itself
// only keeps its object alive across scene loads; a second one arriving with a later scene removes
// its own object.
#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class DataManager : public Component {
 public:
  static Handle<DataManager> instance;
  static int now_stage;           // stage being played, 1 to 24
  static int now_story;           // episode (from 1) within the chosen character
  static int stage_count;         // total number of stages, copied from the menus' setting
  static int story_select_chara;  // character (from 1) of the episode being played; -1 none
  static int test_language;       // 1 Chinese, 2 English; anything else Japanese
  static int ad_probability;      // clears in a row without an interstitial, 0 to 2

  // Puts every static field back to its value at program start (each test starts from there).
  static void ResetStatics();

  static void Describe(TypeInfo<DataManager>&) {}
  void OnCreate() override;
};

// Tells the engine which face draws text for a display language (Chinese has its own).
void ApplyTextLanguage(int test_language);

// Language codes of test_language and of the saved "language".
inline constexpr int kLanguageJapanese = -1;
inline constexpr int kLanguageChinese = 1;
inline constexpr int kLanguageEnglish = 2;

}  // namespace pb
