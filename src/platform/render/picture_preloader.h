#pragma once
// PicturePreloader: the SdlRenderer's ScenePreloader. On the loader's worker it takes the pictures a
// built scene's graphics draw (at the size of their rect on the current output) and rasterises each
// one that the renderer does not hold yet, reading each file once, on a few threads. The renderer takes the ready pictures on the main thread and only turns
// them into textures. Pictures prepared for a scene are dropped when the next scene activates.
//
// While a prepared scene waits to activate, MakeReady hands its pictures, a few a frame, to the
// renderer's maker, which turns them into textures; the scene's first frame then only draws.
//
// Pictures asked for ahead by the scene on screen are made one at a time on a worker thread of the
// preloader's own, in the order asked, and join the prepared ones of that scene.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/resources.h"
#include "platform/render/scene_preloader.h"
#include "platform/render/canvas_viewport.h"
#include "platform/render/draw_list.h"
#include "platform/render/picture.h"

namespace pb {

// (name, pixel width, pixel height) of a rasterised SVG; (name, 0, 0) for a PNG.
using PictureKey = std::tuple<std::string, int, int>;

class PicturePreloader : public ScenePreloader {
 public:
  // Keeps its own Resources on the same roots: a load under way may outlive the caller's.
  explicit PicturePreloader(const Resources& resources);

  // Main thread: the output the next scene will be drawn on.
  void SetOutput(const CanvasViewport& viewport, int output_width, int output_height);
  // Main thread: the renderer made or dropped a texture for `key` (no need to prepare it).
  void NoteHeld(const PictureKey& key, bool is_held);
  // Main thread: the prepared picture for `key`, handed over, or nothing.
  std::optional<Picture> Take(const PictureKey& key);
  // Main thread: whether a scene became active since the last call.
  bool TakeActivation() { return activated_.exchange(false); }
  // Main thread: `release` runs at each LoadRequested with the keys of what is shown (the drawing
  // side letting go of the rest of the scene on screen); an empty one stops that.
  using Release = std::function<void(const std::set<PictureKey>& shown)>;
  void SetOnLoadRequested(Release release) { on_load_requested_ = std::move(release); }
  void LoadRequested(const DrawList& shown) override;
  // Main thread: whether a scene began preparing since the last call.
  bool TakeLoadStart() { return load_started_.exchange(false); }
  // Main thread: whether the scene that became active last draws `key` (as far as its graphics
  // tell; pictures its code picks are not known). True while no prepared scene has activated.
  bool IsWanted(const PictureKey& key) const;
  // Main thread: whether the active scene's graphics draw `key`; false while none is known.
  bool IsDrawnByActiveScene(const PictureKey& key) const;
  // Main thread: whether a scene that is loading (prepared, not yet active) draws `key`.
  bool IsDrawnByLoadingScene(const PictureKey& key) const;

  // Main thread: what turns a prepared picture into what the renderer draws, for MakeReady; the
  // renderer sets it and, before it goes, clears it (null: MakeReady leaves the pictures prepared).
  using Maker = std::function<void(const PictureKey& key, Picture picture)>;
  void SetMaker(Maker maker) { maker_ = std::move(maker); }
  // Hands the loading scene's prepared pictures to the maker, the largest first, until none is left
  // (true) or what is left would not fit in `budget_ms` (false); at least one a call.
  bool MakeReady(double budget_ms) override;
  size_t prepared_count() const;
  int64_t prepared_bytes() const;  // of the prepared pictures' pixels

  // The key a picture drawn at `out` (output pixels) is cached under, or nothing when it does
  // not draw; also used by the renderer, so that both sides agree.
  static std::optional<PictureKey> KeyFor(const std::string& name, bool is_svg, Rect out, int output_width,
                                          int output_height);

  void PrepareScene(const DrawList& draws) override;
  // Makes the pictures on threads of its own and returns at once: the caller goes on (opening the
  // window) meanwhile. Every main-thread query below first waits for them, so the first frame
  // takes them ready or waits for them, never makes them a second time.
  void PrepareFirstScene(const DrawList& draws) override;
  // Main thread, once, before the run's first frame is drawn, with its draws, while the first
  // scene's pictures (PrepareFirstScene) may still be on their way: what else the frame shows
  // (pictures its code chose at start, graphics its start switched on) is made beside them on
  // threads of its own, and the queries above wait for it as for the scene's.
  void PrepareFirstFrame(const DrawList& draws);
  void SceneActivated() override;
  // Without threads (in a browser) it does nothing: the picture is made when first drawn, as it
  // would be in the frame step anyway. Ignored while the next scene is being prepared.
  void PrepareAhead(const DrawList& draws) override;
  // Main thread: whether `key` is asked for ahead and not made yet; the renderer then waits for it
  // instead of making it a second time.
  bool IsComingAhead(const PictureKey& key) const;
  // Main thread: returns once everything asked for ahead is made or given up.
  void WaitForAhead();
  // Main thread: whether the scene on screen has asked for pictures ahead since the last call.
  bool TakeAheadChange() { return ahead_changed_.exchange(false); }
  // Main thread: what the scene on screen asked for ahead and its latest request no longer asks
  // for: it does not expect to show those again soon (a background a story has moved past).
  std::set<PictureKey> LeftBehind() const;
  ~PicturePreloader() override;

 private:
  const Resources resources_;
  mutable std::mutex mutex_;
  CanvasViewport viewport_;
  int output_width_ = 1080;
  int output_height_ = 1920;
  std::set<PictureKey> held_;
  struct Prepared {
    Picture picture;
    int generation = 0;
  };
  std::map<PictureKey, Prepared> prepared_;
  std::map<int, std::set<PictureKey>> wanted_;  // by generation, until it activates
  std::optional<std::set<PictureKey>> active_wanted_;
  int generation_ = 0;
  std::atomic<bool> activated_{false};
  std::atomic<bool> load_started_{false};

  struct File {
    bool is_svg = false;
    std::string bytes;
  };
  using Files = std::map<std::string, std::optional<File>>;  // by sprite name; nothing when not found
  using Sprites = std::vector<const DrawList::Sprite*>;
  struct Output {
    CanvasViewport viewport;
    int width = 0;
    int height = 0;
  };
  Files ReadFiles(const Sprites& sprites) const;
  // The keys the sprites are drawn under, for those whose file was found.
  static std::set<PictureKey> KeysOf(const Sprites& sprites, const Files& files, const Output& output);
  // Each sprite's picture at the size it is drawn at, and, for one drawn keeping its shape, at the
  // fitted size that shape gives; only those `is_needed` passes. `wanted` gets every key drawn.
  std::map<PictureKey, Picture> MakePictures(const Sprites& sprites, const Files& files, const Output& output,
                                             const std::function<bool(const PictureKey&)>& is_needed,
                                             std::set<PictureKey>& wanted) const;
  void RunAhead();
  int BeginPreparing();
  void MakeScene(const DrawList& draws, int generation);
  // Returns once the first scene's pictures (PrepareFirstScene) are made; at once when there are none.
  void AwaitFirstScene() const;

  int active_generation_ = 0;                          // the generation of the scene on screen
  Maker maker_;                                        // main thread only
  double ms_per_pixel_ = 2e-6;                         // how fast the maker went lately
  std::optional<std::vector<DrawList::Sprite>> ahead_asked_;  // waiting for the worker
  std::set<PictureKey> ahead_coming_;                  // asked for and not made yet
  std::set<PictureKey> ahead_made_;                    // made for the last request, still prepared
  std::set<PictureKey> ahead_ever_;                    // every key the scene on screen asked for
  std::set<PictureKey> ahead_now_;                     // the keys of its latest request
  std::atomic<bool> ahead_changed_{false};
  Release on_load_requested_;  // main thread only
  bool is_ahead_running_ = false;
  bool is_stopping_ = false;
  std::condition_variable ahead_done_;
  std::shared_future<void> first_scene_;  // under mutex_; waited for outside it
  std::set<PictureKey> first_scene_keys_;  // what first_scene_ makes (its first pass)
  std::shared_future<void> first_frame_;  // as first_scene_, for PrepareFirstFrame
  std::future<void> ahead_worker_;  // last: the worker ends before the rest goes
};

}  // namespace pb
