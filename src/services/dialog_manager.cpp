#include "services/dialog_manager.h"

#include "platform/engine/engine.h"
#include "platform/engine/text.h"
#include "services/game_state.h"

namespace pb {

void DialogManager::Describe(TypeInfo<DialogManager>& t) {
  t.Field("dialogs", &DialogManager::dialogs)
      .Operation("ResultGet", &DialogManager::ResultGet)
      .Operation("Loading", &DialogManager::Loading);
}

void DialogManager::OnCreate() { KeepFirstCopy(*this); }

GameObject* DialogManager::Entry(size_t index) const { return index < dialogs.size() ? dialogs[index].Get() : nullptr; }

void DialogManager::SetTextOf(size_t index, const std::string& text) const {
  GameObject* object = Entry(index);
  if (!object) return;
  Text* widget = object->GetComponent<Text>();
  if (!widget) widget = object->GetComponentInChildren<Text>(true);
  if (widget) widget->text = text;
}

void DialogManager::ShowDialog(std::string mess, std::string ok, std::string cancel, std::function<void(int)> cb) {
  GameState::Of(*this).dialog_callback = std::move(cb);
  if (GameObject* panel = Entry(kPanel)) panel->SetActive(true);
  SetTextOf(kMessage, mess);
  SetTextOf(kOkLabel, ok);
  GameObject* cancel_button = Entry(kCancelButton);
  if (!cancel.empty()) {
    if (cancel_button) cancel_button->SetActive(true);
    SetTextOf(kCancelLabel, cancel);
  } else if (cancel_button) {
    cancel_button->SetActive(false);
  }
  engine().trace().Emit("dialog", {{"mess", mess}, {"ok", ok}, {"cancel", cancel}});
}

void DialogManager::ResultGet(int i) {
  if (GameObject* panel = Entry(kPanel)) panel->SetActive(false);
  engine().trace().Emit("dialog_result", {{"result", i}});
  // A copy runs: the callback may open the next dialog, which replaces the stored one.
  std::function<void(int)> callback = GameState::Of(*this).dialog_callback;
  if (callback) callback(i);
}

void DialogManager::Loading(bool on) {
  if (GameObject* overlay = Entry(kLoadingOverlay)) overlay->SetActive(on);
  if (engine().trace().Wants("loading")) engine().trace().Emit("loading", {{"on", on}});
}

Sequence DialogManager::GoScene(std::string s) { return SceneChange(&engine(), HandleOf(this), std::move(s)); }

Sequence DialogManager::SceneChange(Engine* engine, Handle<DialogManager> manager, std::string s) {
  // Lives as long as this sequence: OnUpdate notices a change whose sequence ended early.
  auto alive = std::make_shared<int>(0);
  if (DialogManager* m = manager.Get()) m->Loading(true);
  while (engine->IsSplashShowing()) co_await NextFrame{};
  std::shared_ptr<SceneLoad> load = engine->scenes().LoadAsync(s);
  load->allow_activation = false;
  if (DialogManager* m = manager.Get()) {
    m->change_load_ = load;
    m->change_alive_ = alive;
  }
  engine->trace().Emit("scene_load", {{"name", s}, {"action", "start"}});
  while (load->progress() < 0.9f) {
    // Another change replaced this one: the overlay is the other change's now.
    if (load->is_abandoned()) co_return;
    // A scene that cannot be built never gets there; the loader reports it and the runner stops.
    if (load->has_failed()) {
      if (DialogManager* m = manager.Get()) {
        m->change_load_ = nullptr;
        m->Loading(false);  // the player stays where they are
      }
      co_return;
    }
    co_await NextFrame{};
  }
  load->allow_activation = true;
  if (DialogManager* m = manager.Get()) m->change_load_ = nullptr;
  engine->trace().Emit("scene_load", {{"name", s}, {"action", "activate"}});
  if (DialogManager* m = manager.Get()) m->Loading(false);
}

void DialogManager::OnUpdate(double) {
  if (!change_load_ || !change_alive_.expired()) return;
  std::shared_ptr<SceneLoad> load = std::move(change_load_);
  change_load_ = nullptr;
  // The change was cut off. Unless it has been replaced by another load, it goes ahead.
  if (!load->is_abandoned() && !load->has_failed() && !load->is_done()) {
    load->allow_activation = true;
    engine().trace().Emit("scene_load", {{"name", load->scene_name()}, {"action", "activate"}});
  }
  Loading(false);
}

}  // namespace pb
