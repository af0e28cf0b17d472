#pragma once
// Engine: the scene tree, the frame loop, the sequence scheduler, input dispatch and scene loading.
//
// [SECTION] platform services the runner plugs in
// [SECTION] the engine
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/main_queue.h"
#include "platform/engine/random.h"
#include "platform/base/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/sequence_handle.h"
#include "platform/engine/session_state.h"
#include "platform/engine/time.h"
#include "platform/engine/trace.h"
#include "platform/engine/type_registry.h"

namespace pb {

class SaveStore;
class Analytics;
class Clock;
class WebPageOpener;
class AudioSystem;
class MediationService;

// ---------------------------------------------------------------------------------------------
// [SECTION] platform services
// ---------------------------------------------------------------------------------------------
// Owned by the runner; the engine and the game reach them through Engine. Any may be null in a
// unit test that does not need it.
struct PlatformServices {
  SaveStore* save = nullptr;
  Analytics* analytics = nullptr;
  Clock* clock = nullptr;
  WebPageOpener* web = nullptr;
  AudioSystem* audio = nullptr;
  MediationService* ads = nullptr;
  std::string system_language = "en";
};

struct EngineConfig {
  double fixed_steps_per_second = 50;
  // Headless runs wait for the loader thread at the next frame, so that a scene change always
  // takes the same number of frames and traces are reproducible.
  bool is_deterministic_loading = false;
  // Length of the start-up splash in seconds of game time (0: none).
  double splash_seconds = 0;
  uint64_t seed = 1;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] the engine
// ---------------------------------------------------------------------------------------------
class Engine {
 public:
  Engine(EngineConfig config, const TypeRegistry& registry, const Resources& resources, PlatformServices services);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // One frame, in this order:
  //   1. posted platform work (ad callbacks, loader results) and queued pointer input
  //   2. OnStart of components not yet started
  //   3. fixed steps, as many as the game time calls for
  //   4. OnUpdate of every active component
  //   5. sequences and delayed calls that are due (3 to 5 are skipped while paused)
  //   6. pending destroys, then scene activation, then what the new scene destroyed at once
  // Rendering follows, done by the runner.
  void Frame(double dt);

  // ---- services ----
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Trace& trace() { return trace_; }
  MainQueue& main_queue() { return main_queue_; }
  SceneManager& scenes() { return *scenes_; }
  const TypeRegistry& registry() const { return registry_; }
  const Resources& resources() const { return resources_; }
  const PlatformServices& platform() const { return services_; }
  // For the runner, to plug in services made after the engine (the ad network needs its queue).
  PlatformServices& mutable_platform() { return services_; }
  SaveStore& save() const;
  // The game's state for this session; it lives exactly as long as the engine.
  SessionState& session() { return session_; }
  bool IsSplashShowing() const { return time_.now < config_.splash_seconds; }
  // Which face draws text: "ja", "zh-Hant" or "en" (a Latin face). Starts as the system language;
  // the game sets it once its display language is settled. The runner hands it to the renderer.
  void SetTextLanguage(std::string code) { text_language_ = std::move(code); }
  const std::string& text_language() const { return text_language_; }
  // The player's text size, a factor on the font size of every Text marked `scalable` (1 draws
  // the scenes as authored).
  void SetTextScale(float scale) { text_scale_ = scale; }
  float text_scale() const { return text_scale_; }
  // While paused, game time stands still: no fixed steps, no OnUpdate, no sequences or delayed
  // calls come due. Input, posted platform work, starts, destroys and scene loading go on, so a
  // panel over the game still answers taps.
  void SetPaused(bool is_paused) { is_paused_ = is_paused; }
  bool is_paused() const { return is_paused_; }
  // While held, the stage clock stands still and everything else runs (time.h).
  void SetStageClockHeld(bool is_held) { is_stage_clock_held_ = is_held; }
  bool is_stage_clock_held() const { return is_stage_clock_held_; }

  // ---- objects ----
  // A new empty object under `parent`, or a root of the active scene.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Copies `original` and everything under it, as the last child of `parent` (or a root of the
  // active scene). References inside the copy that pointed into the original point into the copy.
  GameObject& Instantiate(const GameObject& original, GameObject* parent);
  // Destroys the object and its children at the end of the current frame.
  void Destroy(GameObject& object);
  // The object's root survives later scene loads.
  void KeepAlive(GameObject& object);

  // Loaded scenes: the active one and the keep-alive objects.
  Scene* active_scene() const { return active_.get(); }
  Scene& keep_alive_scene() { return *keep_alive_; }
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  // An object by path from a root name: "Canvas/Inventory/2". Active scene first.
  GameObject* FindPath(std::string_view path) const;
  // The first component of type T on any object of the loaded scenes (keep-alive objects first),
  // active or not; one whose destruction is pending at the end of this frame still counts.
  template <class T>
  T* FindComponent() const;
  // Every root of every loaded scene in drawing order (sort order, then active scene before
  // keep-alive objects, then scene order).
  std::vector<GameObject*> RootsInDrawOrder() const { return KeptRootsInDrawOrder(); }

  // ---- sequences ----
  // An empty handle (done) when the sequence is empty, or ends on disable and `owner` is off.
  SequenceHandle StartSequence(Component& owner, Sequence sequence, bool ends_on_disable);
  void StopSequences(Component& owner, bool include_delayed_calls);
  // Whether a sequence of an object of the active scene waits for a time to pass (`Seconds` on the
  // game clock, `StageSeconds` on the stage clock) that has not passed yet.
  bool HasGameClockWait() const;
  bool HasStageClockWait() const;
  // For every sequence of the active scene that waits on the stage clock: its owner and the stage
  // seconds left, in the order the sequences started.
  struct StageWait {
    const Component* owner;
    double seconds_left;
  };
  std::vector<StageWait> StageClockWaits() const;
  // Whether an active component of the active scene says it is timed (Component::IsTimed).
  bool HasTimedComponent() const;
  // Stage seconds before anything timed of the active scene can change it: the nearest stage-clock
  // wait and Component::StageSecondsToChange of every timed component; `limit` when nothing is
  // timed nearer. 0 while a sequence waits on the game clock, which passes outside stage time.
  double StageSecondsToChange(double limit) const;

  // ---- input (canvas coordinates) ----
  // The press goes to the top-most active object under the point that takes pointer input; the
  // release goes to the pressed object, and is a click only if the point is still over it.
  void PointerDown(Vec2 point);
  // PointerDown where it would press `target`; where another object or none is on top at the
  // point, nothing is pressed and the answer is false. One hit test for a tool's check and press.
  bool PointerDownOn(const GameObject& target, Vec2 point);
  void PointerUp(Vec2 point);
  GameObject* HitTest(Vec2 point) const;
  GameObject* pressed_object() const { return pressed_.Get(); }

  // ---- scene activation (used by SceneManager) ----
  // Replaces the active scene: the old scene's objects are destroyed (keep-alive roots move to the
  // keep-alive scene first), then the new scene's active objects are created and switched on.
  void ActivateScene(std::unique_ptr<Scene> scene);
  // Called for every scene activation, after the objects are switched on.
  void SetOnSceneActivated(std::function<void(const std::string&)> callback) { on_scene_activated_ = std::move(callback); }

  // ---- internal: object lifecycle ----
  void DeliverActivation(GameObject& object, bool is_becoming_active);
  // Every change to what ActiveComponents and FindWithTag walk (an object switched, added,
  // destroyed, copied, moved among its siblings or to another scene, retagged, a component added)
  // calls this, so that they walk the tree again only after such a change.
  void TreeChanged() {
    ++tree_generation_;
    ++shape_generation_;
  }
  // An object switched on or off: a change as TreeChanged, which leaves the tree's shape as it was.
  void SwitchChanged() { ++tree_generation_; }
  // The same while every object of every scene is where and what it was: its name, parent, place
  // among its siblings and components (not its flags), and no object has come or gone since.
  uint64_t shape_generation() const { return shape_generation_; }

 private:
  using RunningSequence = detail::RunningSequence;

  void RunSequence(RunningSequence& entry);
  void StartPendingComponents();
  void RunFixedSteps();
  void RunUpdates();
  void RunSequences();
  void RunPendingDestroys();
  void Press(GameObject* hit);  // the press of PointerDown, on what it hit (or none)
  void DestroyNow(GameObject& object);
  void ForEachObject(const std::function<void(GameObject&)>& visit) const;
  // Those of the active objects whose type may act on `hook` (every one for kAny).
  enum class Hook { kAny, kUpdate, kFixedUpdate };
  std::vector<Component*> ActiveComponents(Hook hook = Hook::kAny) const;
  // The list itself, for loops that call no hooks (a hook may change the tree and so the list).
  const std::vector<Component*>& KeptActiveComponents() const;
  // RootsInDrawOrder itself, for loops that change no roots and no sort order.
  const std::vector<GameObject*>& KeptRootsInDrawOrder() const;

  // First member: destroyed after everything that might still read it on the way out.
  SessionState session_;
  std::string text_language_;
  float text_scale_ = 1;
  bool is_paused_ = false;
  bool is_stage_clock_held_ = false;
  EngineConfig config_;
  const TypeRegistry& registry_;
  const Resources& resources_;
  PlatformServices services_;
  Time time_;
  double fixed_accumulator_ = 0;
  // ActiveComponents as last walked, valid while `tree_generation_` is what it was then.
  mutable std::vector<Component*> active_components_;
  mutable std::vector<Component*> updating_components_;        // of those, the ones with OnUpdate
  mutable std::vector<Component*> fixed_updating_components_;  // and with OnFixedUpdate
  mutable uint64_t active_components_generation_ = 0;
  uint64_t tree_generation_ = 1;
  uint64_t shape_generation_ = 1;
  // FindWithTag's last answer, valid while `tree_generation_` is what it was then.
  mutable std::string found_tag_;
  mutable GameObject* found_tag_object_ = nullptr;
  // The tree as it was when StartPendingComponents last started every component waiting.
  uint64_t all_started_generation_ = 0;
  // FindComponent's answers by type, valid while `tree_generation_` is what it was then.
  mutable std::unordered_map<const std::type_info*, Component*> found_components_;
  mutable uint64_t found_components_generation_ = 0;
  mutable uint64_t found_tag_generation_ = 0;
  // RootsInDrawOrder as last sorted, with the sort order each root had then: valid while
  // `tree_generation_` is what it was then (the same roots) and no root's sort order has changed
  // (a plain field, so it is compared rather than trusted).
  mutable std::vector<GameObject*> roots_in_draw_order_;
  mutable std::vector<int> roots_sort_orders_;
  mutable uint64_t roots_generation_ = 0;
  Random random_;
  Trace trace_;
  MainQueue main_queue_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<Scene> keep_alive_;
  std::unique_ptr<Scene> active_;
  std::vector<std::unique_ptr<RunningSequence>> sequences_;
  std::vector<Handle<GameObject>> pending_destroy_;
  Handle<GameObject> pressed_;
  std::function<void(const std::string&)> on_scene_activated_;
};

template <class T>
T* Engine::FindComponent() const {
  // Components come and go only with a change to the tree: the answer, found or not, holds until
  // then (services look theirs up every frame).
  if (found_components_generation_ != tree_generation_) {
    found_components_.clear();
    found_components_generation_ = tree_generation_;
  }
  auto [kept, is_new] = found_components_.try_emplace(&typeid(T), nullptr);
  if (is_new) {
    // ForEachObject's order, to the first object that has one.
    T* found = nullptr;
    auto walk = [&](auto& self, GameObject& o) -> bool {
      if ((found = o.GetComponent<T>())) return true;
      for (auto& child : o.children())
        if (self(self, *child)) return true;
      return false;
    };
    bool is_found = false;
    for (auto& r : keep_alive_->roots())
      if (!is_found) is_found = walk(walk, *r);
    if (active_)
      for (auto& r : active_->roots())
        if (!is_found) is_found = walk(walk, *r);
    kept->second = found;
  }
  return static_cast<T*>(kept->second);
}

}  // namespace pb
