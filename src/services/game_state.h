#pragma once
// GameState: everything the game keeps beyond one scene and does not save, for one session. It is
// held by the session's engine (Engine::session()) and goes with it, so a fresh session starts from
// the values below and nothing carries over from an earlier session or test.
//
// It holds:
//   - the values one scene hands to the next, under DataManager's names (which stage, which
//     episode, the display language ...); every reader and writer goes through GameState::Of;
//   - the dialog's callback, one for the session;
//   - the ad settings read from content/settings.json;
//   - the registered copy of each persistent service, which Find<T> hands out.
//
// Services: Find<T>(engine) is the one way to reach SoundManager, DialogManager, AdManager and
// OptionsManager. KeepFirstCopy is the one rule for a service that arrives with every scene: the
// first copy lives, later copies remove themselves.
#include <functional>
#include <string>
#include <tuple>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/handle.h"

namespace pb {

class DataManager;
class SoundManager;
class DialogManager;
class AdManager;
class OptionsManager;

// Language codes of test_language and of the saved "language".
inline constexpr int kLanguageJapanese = -1;
inline constexpr int kLanguageChinese = 1;
inline constexpr int kLanguageEnglish = 2;

// The ad service's settings: the SDK key and the three ad unit ids.
struct AdSettings {
  std::string sdk_key;            // 86 characters of letters, digits and '_'
  std::string banner_unit;        // ad unit ids: 16 lower-case hexadecimal digits each
  std::string interstitial_unit;
  std::string rewarded_unit;
};

struct GameState {
  // ---- handed from scene to scene (DataManager's values) ----
  int now_stage = 0;                  // stage being played, 1 to 24
  int now_story = 0;                  // episode (from 1) within the chosen character
  int stage_count = 0;                // total number of stages, copied from the menus' setting
  int story_select_chara = -1;        // character (from 1) of the episode being played; -1 none
  int test_language = kLanguageJapanese;  // 1 Chinese, 2 English; anything else Japanese
  int ad_probability = 0;             // clears in a row without an interstitial, 0 to 2

  // ---- shared services ----
  // The callback of the dialog that is open or was opened last (DialogManager).
  std::function<void(int)> dialog_callback;
  // Read once from the settings file before the first scene loads (AdManager::Configure).
  AdSettings ad_settings;
  // The registered copy of each service (see Find and KeepFirstCopy).
  std::tuple<Handle<DataManager>, Handle<SoundManager>, Handle<DialogManager>, Handle<AdManager>,
             Handle<OptionsManager>>
      services;

  static GameState& Of(Engine& engine) { return engine.session().Get<GameState>(); }
  static GameState& Of(const Component& from) { return Of(from.engine()); }
};

// The registered service of type T; when none is registered, or it has been destroyed, the first
// one in the loaded scenes (keep-alive objects first), which is then registered. nullptr when there
// is none (a scene built without the services prefab).
template <class T>
T* Find(Engine& engine) {
  Handle<T>& registered = std::get<Handle<T>>(GameState::Of(engine).services);
  if (!registered) registered = Handle<T>(engine.template FindComponent<T>());
  return registered.Get();
}

template <class T>
T* Find(const Component& from) {
  return Find<T>(from.engine());
}

// The first copy of a service lives: its object survives scene loads and it is registered for
// Find. A copy made while a registered one lives destroys its own object at the end of the frame.
// Returns whether `self` is the copy that lives.
template <class T>
bool KeepFirstCopy(T& self) {
  Handle<T>& registered = std::get<Handle<T>>(GameState::Of(self).services);
  if (registered && registered.Get() != &self) {
    self.engine().Destroy(self.game_object());
    return false;
  }
  self.engine().KeepAlive(self.game_object());
  registered = HandleOf(&self);
  return true;
}

// Whether `self` is the registered copy of its service (no search, no registration).
template <class T>
bool IsRegisteredCopy(const T& self) {
  return std::get<Handle<T>>(GameState::Of(self).services).Get() == &self;
}

}  // namespace pb
