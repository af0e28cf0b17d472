#pragma once
// Small helpers that every stage component shares: the stage's controller object, sound effects,
// finish lists, and the error raised for stage data that cannot work.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace pb {

// The tag of the stage object that carries StageController, MessageController and the inventory.
inline constexpr const char* kGameControllerTag = "GameController";

// Stage data that cannot work (an index past the end of a configured list, a missing reference).
// It stops the run with a message naming the object and the component.
class StageDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws StageDataError "<object path>: <type name>: <what>".
[[noreturn]] void ThrowStageDataError(const Component& where, const std::string& what);

// The active object tagged "GameController", or nullptr.
GameObject* FindGameController(const Component& from);

// The controller component of type T on the stage's "GameController" object; empty when there is
// no such object or component.
template <class T>
Handle<T> FindStageController(const Component& from) {
  GameObject* gc = FindGameController(from);
  return gc ? Handle<T>(gc->GetComponent<T>()) : Handle<T>();
}

// Plays sound effect `num` through the sound manager, if there is one.
void PlaySoundEffect(int num);

// A finish list pair: every object of `on` switched on, then every object of `off` switched off,
// each in list order. Empty or destroyed entries are passed over.
void SwitchObjects(const std::vector<Handle<GameObject>>& on, const std::vector<Handle<GameObject>>& off);

// True when `text` is empty or holds only white space (ASCII, no-break and ideographic spaces).
bool IsBlankText(const std::string& text);

}  // namespace pb
