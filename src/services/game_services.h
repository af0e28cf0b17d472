#pragma once
// What the game's components share to reach the services and the scene: sound, scene changes, the
// sound switch, the clock, finish lists, the stage's controller object, and the one error type for
// scene data that cannot work.
//
// [SECTION] scene data errors
// [SECTION] sound and the sound switch
// [SECTION] scene changes
// [SECTION] clock
// [SECTION] objects of the scene
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/device/clock.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/image.h"
#include "platform/base/resources.h"

namespace pb {

class Engine;

// ---- [SECTION] scene data errors ----

// Scene data that cannot work (an index past the end of a configured list, a missing reference).
// It stops the run with a message naming the object and the component.
class GameDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws GameDataError "<object path>: <type name>: <what>".
[[noreturn]] void ThrowDataError(const Component& where, const std::string& what);

// ---- [SECTION] sound and the sound switch ----

// The two volumes the sound switches write, in percent.
inline constexpr float kSoundOn = 100;
inline constexpr float kSoundOff = 0;

// Music `num` / effect `num` through the sound manager, if there is one.
void PlayMusic(const Component& from, int num);
void PlaySoundEffect(Engine& engine, int num);
void PlaySoundEffect(const Component& from, int num);

// The shared sound switch: from on (IsSoundOn), saves "bgm" and "se" as 0 and sets both volumes to
// 0; otherwise saves and sets both as 100. Returns whether sound is on now.
bool ToggleSound(Engine& engine);

// Shows `sound_img[0]` on `sound_btn` while sound is on, otherwise `sound_img[1]`; a missing image
// or a list too short leaves the image as it is.
void ShowSoundPicture(const Engine& engine, Image* sound_btn, const std::vector<SpriteRef>& sound_img);

// ---- [SECTION] scene changes ----

// Changes to scene `name` through the dialog manager's scene transition, run as a sequence on
// `caller`. Without a dialog manager (a scene started on its own in a test) the scene is loaded
// directly.
void GoSceneFrom(Component& caller, const std::string& name);

// ---- [SECTION] clock ----

// The platform's clock, or the device's own time where the platform has none.
const Clock& ClockOf(const Engine& engine);

// ---- [SECTION] objects of the scene ----

// The tag of the stage object that carries StageController, MessageController and the inventory.
inline constexpr const char* kGameControllerTag = "GameController";

// The active object tagged "GameController", or nullptr.
GameObject* FindGameController(const Component& from);

// The controller component of type T on the stage's "GameController" object; empty when there is
// no such object or component.
template <class T>
Handle<T> FindStageController(const Component& from) {
  GameObject* gc = FindGameController(from);
  return gc ? Handle<T>(gc->GetComponent<T>()) : Handle<T>();
}

// A finish list pair: every object of `on` switched on, then every object of `off` switched off,
// each in list order. Empty or destroyed entries are passed over.
void SwitchObjects(const std::vector<Handle<GameObject>>& on, const std::vector<Handle<GameObject>>& off);

// True when `text` is empty or holds only white space (ASCII, no-break and ideographic spaces).
bool IsBlankText(const std::string& text);

bool Contains(const std::vector<int>& list, int value);

// The information page's address, the setting "info_url" of content/settings.json. Throws
// std::runtime_error naming the file and the key when it cannot be read or is not a non-empty text.
std::string InfoUrlSetting(const Resources& resources);

}  // namespace pb
