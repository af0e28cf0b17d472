#pragma once
// SceneManager: loads scenes in the background. A worker thread reads and builds the scene; the
// main thread activates it once activation is allowed. Progress stands at 0.9 while only the
// activation remains, and at 1.0 once the scene is active.
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scene_builder.h"
#include "platform/render/scene_preloader.h"

namespace pb {

class Engine;

class SceneLoad {
 public:
  float progress() const { return progress_; }
  bool is_done() const { return is_done_; }
  bool has_failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& scene_name() const { return name_; }
  // True once a later load has taken its place; it will never progress.
  bool is_abandoned() const { return is_abandoned_; }
  // While false, a loaded scene waits at 0.9 instead of becoming active.
  bool allow_activation = true;

 private:
  friend class SceneManager;
  std::string name_;
  float progress_ = 0;
  bool is_done_ = false;
  bool is_abandoned_ = false;
  std::string error_;
  struct Built {
    BuildResult result;
    std::vector<int> effects;  // what its components list ahead, each once
    bool is_prepared = false;  // its pictures are made, or there is nothing to make them
  };
  std::future<Built> pending_;
  std::unique_ptr<Scene> built_;
  std::shared_future<void> effects_ready_;  // set while they are being made
  bool is_drawing_ready_ = false;  // the preloader's main-thread part is done (or given up)
  int frames_making_ready_ = 0;
  // The pictures of a scene whose components draw its first frame ahead, made after those draws;
  // it works on built_, so it goes first.
  std::future<void> preparing_;
};

class SceneManager {
 public:
  SceneManager(Engine& engine, bool is_deterministic) : engine_(engine), is_deterministic_(is_deterministic) {}

  // Starts loading `name`; a load already in progress is abandoned.
  std::shared_ptr<SceneLoad> LoadAsync(const std::string& name);
  // Loads and activates at once (the runner's first scene). Returns the error, empty on success.
  std::string LoadNow(const std::string& name);
  // Called by the engine once per frame, after pending destroys.
  void Poll();

  // With a preloader, a scene counts as loaded only once the preloader has prepared it (on the
  // worker, with the build; for a scene whose components draw its first frame ahead, on a worker
  // after those draws) and has then done its main-thread part, a few ms each frame
  // (ScenePreloader::MakeReady; all at once in a deterministic run), for half a second at most;
  // and the preloader hears of every activation.
  void set_preloader(std::shared_ptr<ScenePreloader> preloader) { preloader_ = std::move(preloader); }
  // Pictures the active scene will show soon, as its graphics will draw them, for the preloader
  // to make in the background (ScenePreloader::PrepareAhead). Nothing without a preloader.
  bool has_preloader() const { return preloader_ != nullptr; }
  void PrepareAhead(const DrawList& draws) {
    if (preloader_) preloader_->PrepareAhead(draws);
  }

  // Main thread. Told which sound effects a scene's components may play soon
  // (Component::ListEffectsAhead), once it is built in the background, and for a scene loaded
  // at once outside a deterministic run; a scene loaded in the background activates only once the
  // returned future is ready. The sound service sets it; nothing is asked without it.
  using EffectsAhead = std::function<std::shared_future<void>(const std::vector<int>& effects)>;
  void set_effects_ahead(EffectsAhead effects_ahead) { effects_ahead_ = std::move(effects_ahead); }

  std::string active_scene_name() const;
  // The first load failure since the last call (the runner stops on it), or empty.
  std::string TakeFailure() {
    std::string e = std::move(failure_);
    failure_.clear();
    return e;
  }
  const std::vector<std::string>& last_warnings() const { return warnings_; }

 private:
  Engine& engine_;
  bool is_deterministic_;
  std::shared_ptr<SceneLoad> current_;
  std::shared_ptr<ScenePreloader> preloader_;
  EffectsAhead effects_ahead_;
  std::string failure_;
  std::vector<std::string> warnings_;
};

}  // namespace pb
