#pragma once
// ScenePreloader: lets the drawing side get a scene's pictures ready while the scene loads, so that
// its first frame does not stall on them. The SceneManager calls it; a run without a renderer has
// none.
namespace pb {

class Scene;

class ScenePreloader {
 public:
  virtual ~ScenePreloader() = default;
  // On the loader's worker (or inside the frame step where there are no threads), once `scene` is
  // built and before it may activate. Reads the scene's objects only: nothing else of the engine.
  // `is_waited_for`: the caller waits (the first scene), so only what is shown at once is worth it.
  virtual void PrepareScene(const Scene& scene, bool is_waited_for) = 0;
  // On the main thread, right after a scene became active and the previous one was destroyed.
  virtual void SceneActivated() = 0;
};

}  // namespace pb
