/*
 * Keeps one set of player options in step across memory, the save store and the engine. The first
 * copy loads and applies the saved values; from then on each change goes through Set, which checks
 * the value, stores and saves it, applies it and traces it. The two volumes are not held in
 * options_: Get reads them from the save store, and Set also hands them to the SoundManager. Other
 * code takes a copy of the options through Current. The panel flag is kept here as well and drives
 * the engine's pause.
 */
#include "services/options_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "services/game_save.h"
#include "services/game_state.h"
#include "services/sound_manager.h"

namespace pb {

namespace {

constexpr int kTextSizes[] = {100, 125, 150};
constexpr int kSpeedCount = 4;

bool IsTextSize(int v) { return std::find(std::begin(kTextSizes), std::end(kTextSizes), v) != std::end(kTextSizes); }

// A saved int within [low, high], else `missing`: a damaged or foreign value plays as designed.
int LoadChoice(SaveStore& save, std::string_view key, int low, int high, int missing) {
  // A saved message speed of 7 fails the 0 to 3 test and reads as 0; the save itself is not
  // rewritten.
  const int v = LoadIntOr(save, key, missing);
  return v >= low && v <= high ? v : missing;
}

}  // namespace

// The result is a copy, so a caller sees a later change only by asking again.
PlayerOptions OptionsManager::Current(Engine& engine) {
  const OptionsManager* manager = Find<OptionsManager>(engine);
  return manager ? manager->options_ : PlayerOptions{};
}

double OptionsManager::LettersPerSecond(int message_speed) {
  switch (message_speed) {
    case 1: return 12;
    case 2: return 24;
    case 3: return 48;
    // Speed 0 and unknown numbers both end here. A caller must test for 0 before dividing by the
    // rate.
    default: return 0;
  }
}

void OptionsManager::OnCreate() {
  // A later copy arrives with every scene and is removed at the end of the frame; only the first
  // one reads the save.
  if (!KeepFirstCopy(*this)) return;
  // Load comes first because Apply reads the text size it fills in.
  Load();
  Apply();
}

void OptionsManager::OnDestroy() {
  // Without this, a manager destroyed while the panel is open would leave the engine paused. A
  // duplicate fails the first test and so cannot lift the living copy's pause.
  if (IsRegisteredCopy(*this) && is_panel_open_) engine().SetPaused(false);
}

void OptionsManager::Load() {
  SaveStore& save = engine().save();
  const int size = LoadIntOr(save, save_keys::kOptionTextSize, 100);
  // The sizes are a set and not a range, so LoadChoice would not do: 110 lies between 100 and 150
  // but must read as 100.
  options_.text_size = IsTextSize(size) ? size : 100;
  options_.message_speed = LoadChoice(save, save_keys::kOptionMessageSpeed, 0, kSpeedCount - 1, 0);
  options_.auto_advance = LoadChoice(save, save_keys::kOptionAutoAdvance, 0, 1, 0) == 1;
  options_.skip_read_only = LoadChoice(save, save_keys::kOptionSkip, 0, 1, 0) == 1;
}

// The percentage becomes a factor, so 125 gives 1.25.
void OptionsManager::Apply() { engine().SetTextScale(static_cast<float>(options_.text_size) / 100.0f); }

std::optional<int> OptionsManager::Get(std::string_view name) const {
  if (name == "text_size") return options_.text_size;
  if (name == "message_speed") return options_.message_speed;
  if (name == "auto_advance") return options_.auto_advance ? 1 : 0;
  if (name == "skip") return options_.skip_read_only ? 1 : 0;
  if (name == "bgm" || name == "se") {
    const float v = LoadFloatOr(engine().save(), name == "bgm" ? save_keys::kBgm : save_keys::kSe, 100.0f);
    // Volumes are saved as floats and rounded to the nearest whole percent: 59.6 reads as 60.
    return static_cast<int>(std::lround(v));
  }
  return std::nullopt;
}

// Each check returns before anything is changed, so a refused value leaves the options, the save
// and the trace as they were.
std::string OptionsManager::Set(std::string_view name, int value) {
  SaveStore& save = engine().save();
  const std::string option(name);
  if (name == "text_size") {
    if (!IsTextSize(value)) return "text_size: expected 100, 125 or 150, got " + std::to_string(value);
    options_.text_size = value;
    save.SaveInt(save_keys::kOptionTextSize, value);
  } else if (name == "message_speed") {
    if (value < 0 || value >= kSpeedCount) return "message_speed: expected 0 (instant) to 3 (fast), got " + std::to_string(value);
    options_.message_speed = value;
    save.SaveInt(save_keys::kOptionMessageSpeed, value);
  } else if (name == "auto_advance" || name == "skip") {
    if (value != 0 && value != 1) return option + ": expected 0 or 1, got " + std::to_string(value);
    (name == "skip" ? options_.skip_read_only : options_.auto_advance) = value == 1;
    save.SaveInt(name == "skip" ? save_keys::kOptionSkip : save_keys::kOptionAutoAdvance, value);
  } else if (name == "bgm" || name == "se") {
    if (value < 0 || value > 100) return option + ": expected 0 to 100, got " + std::to_string(value);
    const bool is_bgm = name == "bgm";
    // Counts accepted volume calls, even when the value is the same as before; SoundIcon compares
    // this number with the last one it saw.
    ++volume_changes_;
    save.SaveFloat(is_bgm ? save_keys::kBgm : save_keys::kSe, static_cast<float>(value));
    // SetBGM and SetSE touch only the channels, while later sounds read the saved percentage, so
    // both the save above and this call are needed.
    if (SoundManager* sound = Find<SoundManager>(*this)) {
      if (is_bgm) sound->SetBGM(static_cast<float>(value));
      else sound->SetSE(static_cast<float>(value));
    }
  } else {
    return "no option \"" + option + "\" (text_size, message_speed, auto_advance, skip, bgm, se)";
  }
  Apply();
  engine().trace().Emit("option", {{"name", option}, {"value", value}});
  return "";
}

void OptionsManager::ResetDefaults() {
  const PlayerOptions defaults;
  // Volumes are compared after Get has rounded them, so a saved 99.7 counts as 100 and is left
  // alone.
  const std::pair<const char*, int> wanted[] = {
      {"text_size", defaults.text_size}, {"message_speed", defaults.message_speed}, {"auto_advance", 0},
      {"skip", 0}, {"bgm", 100}, {"se", 100}};
  // Only what differs is changed, so a reset of defaults saves nothing.
  for (const auto& [name, value] : wanted)
    if (Get(name) != value) Set(name, value);
}

void OptionsManager::SetPanelOpen(bool is_open) {
  // The panel reports closed whenever it is disabled, even if it was never opened through Open;
  // without this test that would unpause the engine.
  if (is_open == is_panel_open_) return;
  is_panel_open_ = is_open;
  engine().SetPaused(is_open);
  engine().trace().Emit("options", {{"open", is_open}});
}

}  // namespace pb
