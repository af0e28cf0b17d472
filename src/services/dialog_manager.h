#pragma once
// DialogManager: the modal dialog, the loading overlay and the scene-change sequence that every
// screen shares. It lives on an object that survives scene loads together with the dialog and the
// overlay, so a screen of the next scene may switch off the overlay that the previous one switched
// on. A second manager arriving with a later scene destroys its own object.
//
// Trace: "dialog" {mess, ok, cancel} when a dialog opens, "dialog_result" {result} when it is
// answered, "loading" {on}, "scene_load" {name, action: "start" | "activate"} from GoScene.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/type_info.h"
#include "services/game_state.h"

namespace pb {

class DialogManager : public Component {
 public:
  // Index roles of `dialogs`.
  static constexpr size_t kPanel = 0;          // switched on by ShowDialog, off by ResultGet
  static constexpr size_t kMessage = 1;        // its Text receives the message
  static constexpr size_t kOkLabel = 2;        // its Text receives the confirm caption
  static constexpr size_t kCancelLabel = 3;    // its Text receives the cancel caption
  static constexpr size_t kCancelButton = 4;   // on for a two-button dialog, off for one button
  static constexpr size_t kLoadingOverlay = 5;  // switched by Loading

  // Configuration: the six objects above. The confirm button is wired to ResultGet(0), the cancel
  // button to ResultGet with any other number.
  std::vector<Handle<GameObject>> dialogs;

  static void Describe(TypeInfo<DialogManager>& t);

  // The first manager keeps its object alive and registers itself; a later one destroys its object
  // (KeepFirstCopy). The callback of the open dialog is the session's (GameState::dialog_callback).
  void OnCreate() override;

  // Opens the dialog with `mess` and the confirm caption `ok`; `cancel` empty means one button.
  // Replaces the texts and callback of a dialog already open (its callback is never called).
  // Returns at once; the answer comes later through `cb`: 0 confirm, anything else cancel.
  void ShowDialog(std::string mess, std::string ok, std::string cancel, std::function<void(int)> cb);
  // Closes the panel, then passes `i` to the stored callback (which stays stored), so the callback
  // may open the next dialog at once.
  void ResultGet(int i);
  // Shows or hides the loading overlay.
  void Loading(bool on);
  // The scene change: overlay on, wait while the start-up splash shows, load `s` in the background
  // with activation held back, once progress reaches 0.9 allow activation and switch the overlay
  // off. Advances once per frame. The caller runs it on one of its own components:
  //   StartSequence(Find<DialogManager>(*this)->GoScene("StageSelect"));
  // A second change started while one is under way replaces it: the first ends without touching
  // the overlay. A change whose caller is switched off or destroyed before activation is finished
  // by the manager (activation allowed, overlay off), so the overlay never stays on. The sequence
  // holds the manager by handle only: a manager destroyed during the change takes its overlay with
  // it, and the change goes on to activation without it.
  Sequence GoScene(std::string s);

  // Finishes a scene change whose sequence was cut off.
  void OnUpdate(double dt) override;

 private:
  // The scene change under way, and a token that its sequence holds while it runs.
  std::shared_ptr<SceneLoad> change_load_;
  std::weak_ptr<int> change_alive_;

  // The body of GoScene. It runs on the caller's component, so it reaches the manager only through
  // `manager`, which reads as empty once the manager is gone.
  static Sequence SceneChange(Engine* engine, Handle<DialogManager> manager, std::string s);

  GameObject* Entry(size_t index) const;
  void SetTextOf(size_t index, const std::string& text) const;
};

}  // namespace pb
