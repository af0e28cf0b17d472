#include "platform/engine/scene_manager.h"

#include "platform/engine/draw_frame.h"
#include "platform/engine/engine.h"
#include "platform/render/draw_list.h"

namespace pb {

namespace {
void Prepare(ScenePreloader& preloader, const Scene& scene, bool is_waited_for) {
  DrawList draws;
  DrawSceneGraphics(scene, is_waited_for, draws);
  // A scene loaded at once is the run's first (or a test's): its pictures may still be on their
  // way when the caller goes on.
  if (is_waited_for) preloader.PrepareFirstScene(draws);
  else preloader.PrepareScene(draws);
}
}  // namespace

std::shared_ptr<SceneLoad> SceneManager::LoadAsync(const std::string& name) {
  auto load = std::make_shared<SceneLoad>();
  load->name_ = name;
  SceneBuilder builder(engine_.registry(), engine_.resources());
#ifdef __EMSCRIPTEN__
  // No threads in the browser: the scene is built inside the frame step that first polls it.
  constexpr auto kLoadPolicy = std::launch::deferred;
#else
  constexpr auto kLoadPolicy = std::launch::async;
#endif
  load->pending_ = std::async(kLoadPolicy, [builder, name, preloader = preloader_] {
    BuildResult result = builder.BuildScene(name);
    if (result.scene && preloader) Prepare(*preloader, *result.scene, false);
    return result;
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
  if (preloader_) Prepare(*preloader_, *result.scene, true);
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
    BuildResult result = load->pending_.get();
    warnings_ = result.warnings;
    if (!result.scene) {
      load->error_ = result.error;
      load->is_done_ = true;
      failure_ = result.error;
      current_.reset();
      return;
    }
    load->built_ = std::move(result.scene);
    load->progress_ = 0.9f;
    // Activation waits at least for the next frame, as it would on a device.
    return;
  }
  if (load->built_ && load->allow_activation) {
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
