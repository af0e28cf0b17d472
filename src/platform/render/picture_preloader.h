#pragma once
// PicturePreloader: the SdlRenderer's ScenePreloader. On the loader's worker it takes the pictures a
// built scene's graphics draw (at the size of their rect on the current output) and rasterises each
// one that the renderer does not hold yet, reading each file once, on a few threads. The renderer takes the ready pictures on the main thread and only turns
// them into textures. Pictures prepared for a scene are dropped when the next scene activates.
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "platform/base/resources.h"
#include "platform/render/scene_preloader.h"
#include "platform/render/canvas_viewport.h"
#include "platform/render/picture.h"

namespace pb {

// (name, pixel width, pixel height) of a rasterised SVG; (name, 0, 0) for a PNG.
using PictureKey = std::tuple<std::string, int, int>;

class PicturePreloader : public ScenePreloader {
 public:
  // Keeps its own Resources on the same roots: a load under way may outlive the caller's.
  explicit PicturePreloader(const Resources& resources) : resources_(resources.root(), resources.generated_root()) {}

  // Main thread: the output the next scene will be drawn on.
  void SetOutput(const CanvasViewport& viewport, int output_width, int output_height);
  // Main thread: the renderer made or dropped a texture for `key` (no need to prepare it).
  void NoteHeld(const PictureKey& key, bool is_held);
  // Main thread: the prepared picture for `key`, handed over, or nothing.
  std::optional<Picture> Take(const PictureKey& key);
  // Main thread: whether a scene became active since the last call.
  bool TakeActivation() { return activated_.exchange(false); }
  // Main thread: whether a scene began preparing since the last call.
  bool TakeLoadStart() { return load_started_.exchange(false); }
  // Main thread: whether the scene that became active last draws `key` (as far as its graphics
  // tell; pictures its code picks are not known). True while no prepared scene has activated.
  bool IsWanted(const PictureKey& key) const;
  // Main thread: whether the active scene's graphics draw `key`; false while none is known.
  bool IsDrawnByActiveScene(const PictureKey& key) const;
  size_t prepared_count() const;
  int64_t prepared_bytes() const;  // of the prepared pictures' pixels

  // The key a picture drawn at `out` (output pixels) is cached under, or nothing when it does
  // not draw; also used by the renderer, so that both sides agree.
  static std::optional<PictureKey> KeyFor(const std::string& name, bool is_svg, Rect out, int output_width,
                                          int output_height);

  void PrepareScene(const DrawList& draws) override;
  void SceneActivated() override;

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
};

}  // namespace pb
