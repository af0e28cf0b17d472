#pragma once
// OptionsManager: the player's options, on the services prefab (one for the whole run). They are
// read from the save store once, when the first copy is created, and each change is saved under a
// key of its own and applied at once. Every default plays the game exactly as designed: text at
// the authored size, messages shown whole, no automatic story advance, the design's story skip,
// full volume.
//
// Options by name (the names of script steps and of the trace):
//   "text_size"      100, 125 or 150 (percent)          save "option_text_size" (int)
//   "message_speed"  0 instant, 1 slow, 2 normal, 3 fast save "option_message_speed" (int)
//   "auto_advance"   0 off, 1 on                         save "option_auto_advance" (int)
//   "skip"           0 every line to the next choice, 1 only lines already read
//                                                        save "option_skip" (int)
//   "bgm", "se"      0 to 100 (percent)                  the existing "bgm" and "se" (float)
// A value outside these, or a damaged saved value, reads as the default.
//
// Trace: "option" {name, value} for each change, "options" {open} when the panel opens or closes.
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"
#include "services/game_state.h"

namespace pb {

struct PlayerOptions {
  int text_size = 100;
  int message_speed = 0;
  bool auto_advance = false;
  bool skip_read_only = false;
};

class OptionsManager : public Component {
 public:
  static constexpr int kVolumeStep = 20;

  // The options in force: the live manager's (Find), or the defaults when there is none (a scene
  // built without the services prefab).
  static PlayerOptions Current(Engine& engine);

  // Letters a second of a message speed; 0 for instant.
  static double LettersPerSecond(int message_speed);

  static void Describe(TypeInfo<OptionsManager>&) {}
  void OnCreate() override;
  void OnDestroy() override;

  const PlayerOptions& options() const { return options_; }
  // Sets one option by name, saves and applies it; an error naming the option and the values it
  // takes, or empty.
  std::string Set(std::string_view name, int value);
  // The value of an option by name (volumes read from the save store).
  std::optional<int> Get(std::string_view name) const;
  // Every option back to its default, each change saved, applied and traced.
  void ResetDefaults();

  // The options panel is open: game time stands still (timed stage events, a story's automatic
  // advance and typing wait) until it closes.
  void SetPanelOpen(bool is_open);
  bool is_panel_open() const { return is_panel_open_; }
  // Counts the volume changes made here, so a sound switch's picture can follow them.
  int volume_changes() const { return volume_changes_; }

 private:
  void Load();
  void Apply();
  PlayerOptions options_;
  bool is_panel_open_ = false;
  int volume_changes_ = 0;
};

}  // namespace pb
