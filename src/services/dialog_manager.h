#pragma once
// DialogManager: the modal dialog, the loading overlay and the scene-change sequence that every
// screen shares. It lives on an object that survives scene loads together with the dialog and the
// overlay, so a screen of the next scene may switch off the overlay that the previous one switched
// on. A second manager arriving with a later scene destroys its own object.
//
// Trace: "dialog" {mess, ok, cancel} when a dialog opens, "dialog_result" {result} when it is
// answered, "loading" {on}, "scene_load" {name, action: "start" | "activate"} from GoScene.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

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

  // The callback of the dialog that is open or was opened last; one for the whole program.
  static std::function<void(int)> dialog_callback;
  static Handle<DialogManager> instance;
  // The registered manager, or else the first live one in the loaded scenes (then registered);
  // nullptr when there is none.
  static DialogManager* Instance();
  static void ResetStatics();

  static void Describe(TypeInfo<DialogManager>& t);

  // The first manager keeps its object alive and registers itself; a later one destroys its object.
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
  //   StartSequence(DialogManager::Instance()->GoScene("StageSelect"));
  // It has no guard against being started twice.
  Sequence GoScene(std::string s);

 private:
  GameObject* Entry(size_t index) const;
  void SetTextOf(size_t index, const std::string& text) const;
};

}  // namespace pb
