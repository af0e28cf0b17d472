#pragma once
// ScenePreloader: lets the drawing side get a scene's pictures ready while the scene loads, so that
// its first frame does not stall on them. The engine's SceneManager calls it with what the scene's
// graphics draw; a run without a renderer has none.
namespace pb {

class DrawList;

class ScenePreloader {
 public:
  virtual ~ScenePreloader() = default;
  // On the loader's worker (or inside the frame step where there are no threads), once a scene is
  // built and before it may activate. `draws` is what its graphics draw (the engine's
  // DrawSceneGraphics: every graphic while it loads in the background, only what is shown at once
  // when the caller waits for it); only its pictures matter.
  virtual void PrepareScene(const DrawList& draws) = 0;
  // On the main thread, for the scene the run starts in: as PrepareScene, but it may return before
  // the pictures are made, as long as the drawing side waits for them where it needs them.
  virtual void PrepareFirstScene(const DrawList& draws) { PrepareScene(draws); }
  // On the main thread, each frame while a scene whose pictures are prepared waits to activate:
  // the drawing side's own part of getting them ready (on SDL, textures made from the prepared
  // pictures), a piece at a time, for about `budget_ms` of this frame at most. True once nothing
  // of it is left; the scene then activates without that part left for its first frame.
  virtual bool MakeReady(double /*budget_ms*/) { return true; }
  // On the main thread, when the load of the next scene is asked for, before anything of it is
  // built: `shown` is what the scene on screen shows now (DrawSceneGraphics, shown only). The rest
  // of it cannot show again while the loading overlay covers it, and can go before the next
  // scene's pictures are made.
  virtual void LoadRequested(const DrawList& /*shown*/) {}
  // On the main thread, right after a scene became active and the previous one was destroyed.
  virtual void SceneActivated() = 0;
  // On the main thread, at any time: pictures that the scene on screen is about to show, as its
  // graphics will draw them (a script's next lines, what a scene hid at its first frame). They are
  // made in the background and kept for that scene; each call takes the place of the last, so
  // that what is held ahead is what the caller expects next. Keeping it small is the caller's part.
  virtual void PrepareAhead(const DrawList& /*draws*/) {}
};

}  // namespace pb
