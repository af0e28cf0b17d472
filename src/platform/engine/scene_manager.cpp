#include "platform/engine/scene_manager.h"

#include <algorithm>
#include <chrono>

#include "platform/engine/draw_frame.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/render/draw_list.h"

namespace pb {

namespace {
// The pictures of a scene loaded in the background, made while it waits to activate.
void Prepare(ScenePreloader& preloader, const Scene& scene) {
  DrawList draws;
  DrawSceneGraphics(scene, false, draws);
  preloader.PrepareScene(draws);
}

// Every effect the scene's components list ahead, each once, in the order of the tree.
std::vector<int> ListedEffects(const Scene& scene, const Resources& resources) {
  std::vector<int> listed;
  auto walk = [&](auto& self, const GameObject& object) -> void {
    for (const auto& component : object.components()) {
      // Only a help: a component whose configuration or table is at fault lists nothing, and
      // its own hooks report the fault when they run, as without it.
      try {
        component->ListEffectsAhead(resources, listed);
      } catch (const std::exception&) {
      }
    }
    for (const auto& child : object.children()) self(self, *child);
  };
  for (const auto& root : scene.roots()) walk(walk, *root);
  std::vector<int> effects;
  for (int n : listed)
    if (std::find(effects.begin(), effects.end(), n) == effects.end()) effects.push_back(n);
  return effects;
}

bool DrawsFirstFrameAhead(const Scene& scene) {
  auto walk = [](auto& self, const GameObject& object) -> bool {
    for (const auto& component : object.components())
      if (component->DrawsFirstFrameAhead()) return true;
    for (const auto& child : object.children())
      if (self(self, *child)) return true;
    return false;
  };
  return std::any_of(scene.roots().begin(), scene.roots().end(), [&](const auto& root) { return walk(walk, *root); });
}

void DrawFirstFrameAhead(Engine& engine, const Scene& scene, DrawList& out) {
  auto walk = [&](auto& self, const GameObject& object) -> void {
    for (const auto& component : object.components()) {
      // As with the effects: a fault here is for the component's own hooks to report.
      try {
        component->DrawFirstFrameAhead(engine, out);
      } catch (const std::exception&) {
      }
    }
    for (const auto& child : object.children()) self(self, *child);
  };
  for (const auto& root : scene.roots()) walk(walk, *root);
}

template <class Future>
bool IsReady(const Future& f) {
  if (!f.valid()) return true;
  const std::future_status status = f.wait_for(std::chrono::seconds(0));
  return status == std::future_status::ready || status == std::future_status::deferred;  // deferred: run at get()
}

// The main-thread part of getting a loaded scene's pictures ready (ScenePreloader::MakeReady): about
// this much of each frame while it waits, for this many frames at most, so that a load never hangs.
constexpr double kReadyBudgetMs = 6;
constexpr int kMaxReadyFrames = 30;
constexpr double kNoBudget = 1e300;

#ifdef __EMSCRIPTEN__
// No threads in the browser: the scene is built inside the frame step that first polls it.
constexpr auto kLoadPolicy = std::launch::deferred;
#else
constexpr auto kLoadPolicy = std::launch::async;
#endif
}  // namespace

std::shared_ptr<SceneLoad> SceneManager::LoadAsync(const std::string& name) {
  auto load = std::make_shared<SceneLoad>();
  load->name_ = name;
  if (preloader_ && engine_.active_scene()) {
    DrawList shown;
    DrawSceneGraphics(*engine_.active_scene(), true, shown);
    preloader_->LoadRequested(shown);
  }
  SceneBuilder builder(engine_.registry(), engine_.resources());
  load->pending_ = std::async(kLoadPolicy, [builder, name, preloader = preloader_, resources = &engine_.resources()] {
    SceneLoad::Built built{builder.BuildScene(name), {}, !preloader};
    if (!built.result.scene) return built;
    built.effects = ListedEffects(*built.result.scene, *resources);
    // What its code draws at the first frame is known only on the main thread: the pictures wait
    // for it there, so that all of them are made, and each file read, once.
    if (!built.is_prepared && !DrawsFirstFrameAhead(*built.result.scene)) {
      Prepare(*preloader, *built.result.scene);
      built.is_prepared = true;
    }
    return built;
  });
  if (current_) current_->is_abandoned_ = true;
  current_ = load;
  return load;
}

std::string SceneManager::LoadNow(const std::string& name) {
  SceneBuilder builder(engine_.registry(), engine_.resources());
  BuildResult result = builder.BuildScene(name);
  warnings_ = result.warnings;
  if (!result.scene) return result.error;
  if (preloader_) {
    DrawList draws;
    DrawFirstFrameAhead(engine_, *result.scene, draws);
    DrawSceneGraphics(*result.scene, true, draws);
    // The run's first scene (or a test's): its pictures may still be on their way when the
    // caller goes on to open the window.
    preloader_->PrepareFirstScene(draws);
  }
  if (current_) current_->is_abandoned_ = true;
  current_.reset();
  engine_.ActivateScene(std::move(result.scene));
  if (preloader_) {
    preloader_->SceneActivated();
    // What the first frame does not show (a splash's later parts) is made after it, in the
    // background, instead of in the frame that first shows it.
    DrawList draws;
    DrawSceneGraphics(*engine_.active_scene(), false, draws);
    preloader_->PrepareAhead(draws);
  }
  // The sound service came with this scene, if it is the first: its effects are made after it.
  // Not in a deterministic run (headless, the solver's many fresh starts), which plays no sound.
  if (effects_ahead_ && !is_deterministic_) effects_ahead_(ListedEffects(*engine_.active_scene(), engine_.resources()));
  return "";
}

void SceneManager::Poll() {
  if (!current_) return;
  std::shared_ptr<SceneLoad> load = current_;
  if (load->pending_.valid()) {
    if (!is_deterministic_) {
      const std::future_status status = load->pending_.wait_for(std::chrono::seconds(0));
      if (status != std::future_status::ready && status != std::future_status::deferred) return;
    }
    SceneLoad::Built built = load->pending_.get();
    BuildResult& result = built.result;
    warnings_ = result.warnings;
    if (!result.scene) {
      load->error_ = result.error;
      load->is_done_ = true;
      failure_ = result.error;
      current_.reset();
      return;
    }
    load->built_ = std::move(result.scene);
    if (!built.is_prepared) {
      DrawList draws;
      DrawFirstFrameAhead(engine_, *load->built_, draws);
      load->preparing_ = std::async(kLoadPolicy, [preloader = preloader_, scene = load->built_.get(), draws = std::move(draws)]() mutable {
        DrawSceneGraphics(*scene, false, draws);
        preloader->PrepareScene(draws);
      });
    }
    load->progress_ = 0.9f;
    if (effects_ahead_) load->effects_ready_ = effects_ahead_(built.effects);
    // Activation waits at least for the next frame, as it would on a device.
    return;
  }
  if (!load->built_) return;
  if (is_deterministic_ && load->allow_activation && load->preparing_.valid()) load->preparing_.wait();
  if (preloader_ && !load->is_drawing_ready_ && IsReady(load->preparing_)) {
    // While the scene waits behind the loading overlay, rather than all in its first frame.
    load->is_drawing_ready_ = preloader_->MakeReady(is_deterministic_ ? kNoBudget : kReadyBudgetMs) ||
                              ++load->frames_making_ready_ >= kMaxReadyFrames;
  }
  if (load->allow_activation) {
    // A deterministic run keeps its frames whatever the machine: it waits for them instead.
    if (is_deterministic_ && load->effects_ready_.valid()) load->effects_ready_.wait();
    if (!IsReady(load->effects_ready_) || !IsReady(load->preparing_)) return;
    if (preloader_ && !load->is_drawing_ready_) return;
    if (load->preparing_.valid()) load->preparing_.get();
    current_.reset();
    engine_.ActivateScene(std::move(load->built_));
    if (preloader_) preloader_->SceneActivated();
    load->progress_ = 1.0f;
    load->is_done_ = true;
  }
}

std::string SceneManager::active_scene_name() const {
  return engine_.active_scene() ? engine_.active_scene()->name() : "";
}

}  // namespace pb
