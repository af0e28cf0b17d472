// SdlRenderer.
//
// [SECTION] SDL handles and cache keys
// [SECTION] faces: which font file draws which language
// [SECTION] the renderer's state
// [SECTION] frames, rectangles and sprites
// [SECTION] text
// [SECTION] reading the frame back
#include "platform/render/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <future>
#include <iostream>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "platform/base/resources.h"
#include "platform/render/line_breaker.h"
#include "platform/render/picture.h"
#include "platform/render/picture_preloader.h"

namespace pb {

// ---------------------------------------------------------------------------------------------
// [SECTION] SDL handles and cache keys
// ---------------------------------------------------------------------------------------------
// Named, not anonymous: SdlRenderer::Impl has external linkage and holds these types, which must
// then have it too (g++ warns where this file is compiled inside a larger one). Inline, so that the
// file names them unqualified.
inline namespace sdl_renderer_parts {

struct SdlDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;

// Cached entries remember the frame they were last used in; EndFrame drops old ones.
constexpr int64_t kCacheFrames = 120;
constexpr int64_t kSweepEveryFrames = 60;
// A drawn text line is kept this many frames after its last use: a line costs well under a
// millisecond to draw again, and a screen of passing lines (a story played on, a log paged
// through) would otherwise hold megabytes of them. A line typed out part way is kept only while
// it shows, as that part never shows again once the next letter comes.
constexpr int64_t kLineFrames = 30;
// A picture drawn at many sizes (a scale animation) is held at each of them while it moves; once it
// has not been drawn for this many frames, only its last size stays.
constexpr int64_t kMotionFrames = 10;
// When the next scene's load is asked for, what the scene on screen drew within this many frames
// stays, with what it shows: under the loading overlay its animations go on for a few frames more.
constexpr int64_t kRecentFrames = 60;

struct CachedTexture {
  TexturePtr texture;  // null: the picture could not be made (not retried until dropped)
  uint64_t id = 0;     // unique for the renderer's life: a draw names its texture by it
  int width = 0;
  int height = 0;
  int shape_width = 0;  // a picture's own shape (its texture is stretched to the size drawn)
  int shape_height = 0;
  bool is_opaque = false;
  int64_t last_used = 0;
};

// A font file's bytes, for as long as a font opened from them lives. FreeType reads a font in
// many small pieces (tens of thousands of seeks and reads to open a CJK face and draw a screen of
// text through a file): from memory they cost nothing. Mapped where the system can, so that only
// the pages FreeType touches become resident, and those belong to the page cache; read whole on
// the web, whose font files are small subsets.
class FontBytes {
 public:
  static std::shared_ptr<const FontBytes> Open(const std::filesystem::path& file) {
    auto bytes = std::shared_ptr<FontBytes>(new FontBytes());
#ifdef __EMSCRIPTEN__
    std::optional<std::string> text = Resources::ReadFile(file);
    if (!text) return nullptr;
    bytes->copy_ = std::move(*text);
    bytes->data_ = bytes->copy_.data();
    bytes->size_ = bytes->copy_.size();
#else
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info{};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
      void* map = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (map != MAP_FAILED) bytes->data_ = map, bytes->size_ = static_cast<size_t>(info.st_size), bytes->is_mapped_ = true;
    }
    ::close(fd);
    if (!bytes->is_mapped_) return nullptr;
#endif
    return bytes;
  }
  ~FontBytes() {
#ifndef __EMSCRIPTEN__
    if (is_mapped_) ::munmap(const_cast<void*>(data_), size_);
#endif
  }
  FontBytes(const FontBytes&) = delete;
  FontBytes& operator=(const FontBytes&) = delete;

  // A stream over the bytes, for TTF_OpenFontIndexRW (which frees it with the font).
  SDL_RWops* Stream() const { return SDL_RWFromConstMem(data_, static_cast<int>(std::min<size_t>(size_, INT_MAX))); }

 private:
  FontBytes() = default;
  const void* data_ = nullptr;
  size_t size_ = 0;
#ifdef __EMSCRIPTEN__
  std::string copy_;
#else
  bool is_mapped_ = false;
#endif
};

struct CachedFont {
  std::shared_ptr<const FontBytes> bytes;  // what `font` reads, where it reads from memory
  FontPtr font;  // null: the file could not be opened; goes before `bytes`
  int64_t last_used = 0;
};

// Lines of a text broken for a width, with their measured widths, in canvas pixels.
struct CachedLayout {
  std::vector<std::string> lines;
  std::vector<float> widths;
  float ascent = 0;
  float height = 0;
  int64_t last_used = 0;
};

enum class Face { kJapanese, kJapaneseBold, kChinese, kChineseBold, kLatin, kLatinBold };
constexpr size_t kFaceCount = 6;

// (face, pixel size), (face, pixel size, line) and so on; std::map keeps them simple and ordered.
using FontKey = std::tuple<Face, int>;
using SpriteKey = PictureKey;
using LineKey = std::tuple<Face, int, Uint32, std::string>;  // with the colour as 0xRRGGBB
using LayoutKey = std::tuple<Face, int, float, std::string>;

template <class Map>
void DropUnused(Map& map, int64_t frame) {
  std::erase_if(map, [frame](const auto& entry) { return frame - entry.second.last_used > kCacheFrames; });
}

Uint8 ToByte(float channel) { return static_cast<Uint8>(std::lround(std::clamp(channel, 0.f, 1.f) * 255)); }

// Output coordinates are limited well inside int's range (SDL clips what lies outside the output).
int ToPixel(float v) {
  constexpr float kLimit = 1 << 24;
  return v == v ? static_cast<int>(std::clamp(v, -kLimit, kLimit)) : 0;
}

SDL_Rect ToSdl(Rect r) { return {ToPixel(r.x), ToPixel(r.y), ToPixel(r.w), ToPixel(r.h)}; }

// Adds the wall time of its scope to `ms` (and one to `count`, when given).
class CostTimer {
 public:
  explicit CostTimer(double& ms, int* count = nullptr) : ms_(ms) {
    if (count) ++*count;
  }
  ~CostTimer() { ms_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count(); }
  CostTimer(const CostTimer&) = delete;
  CostTimer& operator=(const CostTimer&) = delete;

 private:
  double& ms_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// One drawing primitive of a frame, as SDL is asked to do it. Two frames whose primitives are
// equal draw equal pixels: a texture is named by an id that is never reused, so a picture made
// anew under the same name compares unequal.
struct DrawOp {
  bool is_fill = false;
  uint64_t texture_id = 0;          // copies
  SDL_Texture* texture = nullptr;   // copies; alive until the frame is drawn
  bool has_source = false;
  SDL_Rect source{};
  SDL_Rect target{};
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  Uint8 r = 255, g = 255, b = 255, a = 255;  // the colour of a fill, the modulation of a copy
  bool is_scaled = false;

  bool operator==(const DrawOp& o) const {
    return is_fill == o.is_fill && texture_id == o.texture_id && has_source == o.has_source &&
           (!has_source || SDL_RectEquals(&source, &o.source)) && SDL_RectEquals(&target, &o.target) &&
           blend == o.blend && r == o.r && g == o.g && b == o.b && a == o.a;
  }
};

// A translucent fill is drawn as a copy of an opaque strip of its colour with the alpha as the
// texture's alpha: SDL's software blitter does that several times faster than a blended fill.
constexpr int kFillStripHeight = 64;

// ---------------------------------------------------------------------------------------------
// [SECTION] faces
// ---------------------------------------------------------------------------------------------

struct FaceFile {
  std::filesystem::path file;
  long index = 0;
  bool is_synthetic_bold = false;  // no bold file: the regular one, emboldened by SDL_ttf
  // The file's bytes once a font was opened from it; null while not, or where it could not be
  // mapped (the font is then opened from the file).
  std::shared_ptr<const FontBytes> bytes;
  bool has_tried_bytes = false;
};

constexpr const char* kSystemRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kSystemBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
constexpr const char* kSystemLatinRegular = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
constexpr const char* kSystemLatinBold = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";

// The game's own file of each face (a generated resource), and the system collection and face
// index that stands in for it: face 0 of Noto Sans CJK is Japanese, face 3 Traditional Chinese.
struct FaceSource {
  const char* game_file;
  const char* system_file;
  long system_index;
};
constexpr std::array<FaceSource, kFaceCount> kFaceSources{{
    {"fonts/gen/ui-ja.otf", kSystemRegular, 0},
    {"fonts/gen/ui-ja-bold.otf", kSystemBold, 0},
    {"fonts/gen/ui-zh-hant.otf", kSystemRegular, 3},
    {"fonts/gen/ui-zh-hant-bold.otf", kSystemBold, 3},
    {"fonts/gen/ui-latin.otf", kSystemLatinRegular, 0},
    {"fonts/gen/ui-latin-bold.otf", kSystemLatinBold, 0},
}};

bool IsBoldFace(Face f) { return f == Face::kJapaneseBold || f == Face::kChineseBold || f == Face::kLatinBold; }
Face RegularOf(Face f) {
  switch (f) {
    case Face::kJapaneseBold: return Face::kJapanese;
    case Face::kChineseBold: return Face::kChinese;
    case Face::kLatinBold: return Face::kLatin;
    default: return f;
  }
}

}  // namespace sdl_renderer_parts

// ---------------------------------------------------------------------------------------------
// [SECTION] the renderer's state
// ---------------------------------------------------------------------------------------------

struct SdlRenderer::Impl {
  Impl(SDL_Renderer* renderer, const Resources& resources, std::shared_ptr<PicturePreloader> given = nullptr)
      : resources(resources), sdl(renderer),
        preloader(given ? std::move(given) : std::make_shared<PicturePreloader>(resources)) {
    if (TTF_Init() != 0) Warn("ttf", std::string("text cannot be drawn: ") + TTF_GetError());
    else has_ttf = true;
    // The first scene may be prepared before the first frame: tell the preloader the output now.
    if (SDL_GetRendererOutputSize(sdl, &output_width, &output_height) == 0)
      preloader->SetOutput(CanvasViewport::Fit(output_width, output_height), output_width, output_height);
    // Only SDL's software renderer is known to keep what it drew after a present; a GPU's back
    // buffer is undefined then, so those frames are always drawn whole.
    SDL_RendererInfo info;
    keeps_frame = SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Before the next scene's pictures are made on the loader's worker, not a frame after.
    preloader->SetOnLoadRequested([this](const std::set<SpriteKey>& kept) { DropForLoadRequest(kept); });
    preloader->SetMaker([this](const SpriteKey& key, Picture picture) { HoldAhead(key, std::move(picture)); });
  }
  ~Impl() {
    // The preloader may outlive this renderer.
    preloader->SetOnLoadRequested(nullptr);
    preloader->SetMaker(nullptr);
    // Textures and fonts go before the library and the renderer they belong to.
    late_pictures.clear();
    lines.clear();
    typed_parts.clear();
    sprites.clear();
    fill_strips.clear();
    fonts.clear();
    if (has_ttf) TTF_Quit();
  }

  // Once per `key` for the life of the renderer, so that a frame loop does not flood the log.
  void Warn(const std::string& key, const std::string& message) {
    if (warned.insert(key).second) std::cerr << "puzzlebox: " << message << "\n";
  }

  FaceFile* ResolveFace(Face face);
  TTF_Font* Font(Face face, int pixel_size);
  Face FaceFor(bool is_bold) const {
    if (is_chinese) return is_bold ? Face::kChineseBold : Face::kChinese;
    return is_bold ? Face::kJapaneseBold : Face::kJapanese;
  }
  // English draws with the Latin face when it has every character of the text; a text with any
  // other character (a kana name, a symbol) draws whole with the Japanese face, which has them all.
  Face FaceForText(const std::string& text, bool is_bold);
  const CachedLayout* Layout(Face face, const std::string& text, float font_size, float max_width);
  // `is_typed_part`: the line is the shown part of a line being typed out.
  CachedTexture* LineTexture(Face face, int pixel_size, SDL_Color colour, const std::string& line, bool is_typed_part);
  void DropLines(int64_t unused_since);
  CachedTexture* SpriteTexture(const std::string& name, Rect output_rect);
  std::vector<TextLine> Place(const CachedLayout& layout, Rect box, const TextStyle& style) const;
  void Fill(Rect output_rect, Color color);
  CachedTexture* FillStrip(Uint8 r, Uint8 g, Uint8 b, int width);
  void DropSprites(int64_t unused_since);
  // The scene on screen has only its last frames left, under the loading overlay: what it did not
  // draw in frame `last_drawn` goes (what its graphics may still show stays), and the freed
  // memory is given back.
  void DropForLoad(int64_t last_drawn);
  // When the next load is asked for, in the step: everything but what the last kRecentFrames drew
  // and what is `kept` goes, the hidden graphics of the scene on screen too (the next scene
  // prepares again what it shares with them, before any of its pictures is made).
  void DropForLoadRequest(const std::set<SpriteKey>& kept);
  // Drops what the scene on screen no longer expects to show (PicturePreloader::LeftBehind) and
  // was not drawn since frame `drawn_since`; true while some of it still was.
  bool DropLeftBehind(int64_t drawn_since);
  // Of each picture held at several sizes and not drawn since `unused_since`, every size but the
  // last drawn (and those the scene's or the loading scene's graphics draw).
  void DropPastSizes(int64_t unused_since);
  bool has_left_behind = false;
  // Gives the allocator's free pages back to the system. Text lines and what the rasterising
  // threads allocate are blocks under the mmap threshold: freed, they leave free pages inside the
  // heaps of every thread's arena, which glibc keeps (and counts as resident) otherwise. About a
  // millisecond, so only where a load begins, not in a scene's first frame.
  static void GiveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
  }
  void Record(const DrawOp& op) { ops.push_back(op); }
  void RecordCopy(const CachedTexture& cached, const SDL_Rect* source, const SDL_Rect& target, SDL_BlendMode blend,
                  Uint8 r, Uint8 g, Uint8 b, Uint8 a);
  // Draws the frame's primitives: all of them, or, where the output keeps its pixels from the last
  // frame, only inside the regions where the two frames' primitives differ.
  void Flush();
  std::vector<SDL_Rect> ChangedRegions() const;
  // Grows each region to take in every scaled copy of the frame that it touches (see there).
  void TakeInScaledCopies(std::vector<SDL_Rect>& regions) const;
  // For a frame that is the last with primitives put in before its last few (an overlay under
  // the banner, a dialog, a box over a still scene): draws the new ones over the output, then
  // draws again whole the regions where the others changed or lie above them. False, having drawn
  // nothing, for a frame of another kind or where that is expected to cost more than drawing the
  // `changed` regions again whole.
  bool FlushInsertion(const std::vector<SDL_Rect>& changed);
  // About what drawing the primitives [from, to) inside `regions` costs, in pixels, a blended
  // one counting double and a scaled one six times.
  int64_t DrawCost(const std::vector<SDL_Rect>& regions, size_t from, size_t to) const;
  void RunOps(const SDL_Rect& clip, size_t from, size_t to = SIZE_MAX);
  // Fills `region` with the canvas colour and draws every primitive again inside it.
  void Redraw(const SDL_Rect& region);
  CachedTexture* NearestSprite(const SpriteKey& key);
  // Turns `picture` (of `file`, drawn under `key`) into the texture held for that key.
  std::map<SpriteKey, CachedTexture>::iterator Hold(const SpriteKey& key, const std::filesystem::path& file, Picture picture);
  // The texture of a prepared picture of the scene that is loading, made before its first frame.
  void HoldAhead(const SpriteKey& key, Picture picture);
  const std::optional<std::filesystem::path>& SpriteFile(const std::string& name) {
    auto it = sprite_files.find(name);
    if (it == sprite_files.end()) it = sprite_files.emplace(name, resources.FindSprite(name)).first;
    return it->second;
  }
  CachedTexture* StandIn(CachedTexture* nearest) {
    has_stand_ins = true;
    return nearest;
  }
  // How many frames after a scene change a picture that is not ready is made in the background.
  static constexpr int64_t kLateFrames = 30;
  int64_t last_activation_frame = -1000;
  std::map<SpriteKey, std::future<Picture>> late_pictures;
  bool is_late = false;  // set by SpriteTexture: the picture is on its way, draw nothing yet
  // The pictures this frame left out as still being made (late, or asked for ahead), by key.
  std::map<SpriteKey, std::filesystem::path> left_out;
  bool has_stand_ins = false;  // this frame drew a picture late or from another size for now
  FrameCosts costs;            // of the frame being drawn
  FrameCosts last_costs;       // of the last frame ended

  const Resources& resources;
  SurfacePtr owned_surface;    // offscreen only; outlives owned_renderer (declared first)
  RendererPtr owned_renderer;  // offscreen only
  SDL_Renderer* sdl;
  bool has_ttf = false;
  bool is_chinese = false;
  bool is_latin = false;
  std::map<std::string, bool> latin_covers;  // text -> the Latin face has all its characters
  CanvasViewport viewport;
  int output_width = 0;
  int output_height = 0;
  int64_t frame = 0;
  std::shared_ptr<PicturePreloader> preloader;

  std::array<std::optional<FaceFile>, kFaceCount> faces;
  std::array<bool, kFaceCount> is_face_resolved{};
  std::map<std::string, std::optional<std::filesystem::path>> sprite_files;
  std::map<SpriteKey, CachedTexture> sprites;
  std::map<Uint32, CachedTexture> fill_strips;  // by RGB
  std::map<SpriteKey, int64_t> sizes_asked;     // the frame each size of a picture was last asked for
  std::map<FontKey, CachedFont> fonts;
  std::map<LineKey, CachedTexture> lines;
  std::map<LineKey, CachedTexture> typed_parts;  // parts of lines being typed out
  std::map<LayoutKey, CachedLayout> layouts;
  std::set<std::string> warned;

  // The frame being drawn and the one on the output. A frame's primitives are drawn when it ends
  // (or is read back); drawing only what changed gives the same pixels as drawing it all.
  std::vector<DrawOp> ops;
  std::vector<DrawOp> shown_ops;
  SDL_Rect canvas_rect{};
  SDL_Color clear{};
  SDL_Color shown_clear{};
  bool is_flushed = true;
  size_t flushed_ops = 0;
  bool is_shown_valid = false;  // the output holds shown_ops as drawn
  bool keeps_frame = false;     // the output's pixels stay from one present to the next
  bool is_partial = true;
  int64_t redrawn_pixels = 0;
  uint64_t next_texture_id = 1;
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const Resources& resources, std::shared_ptr<PicturePreloader> preloader)
    : impl_(std::make_unique<Impl>(renderer, resources, std::move(preloader))) {}

SdlRenderer::SdlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlRenderer::~SdlRenderer() = default;

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(const Resources& resources, int width, int height,
                                                          std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "offscreen renderer: bad size " + std::to_string(width) + "x" + std::to_string(height);
    return nullptr;
  }
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) {
    error = std::string("offscreen renderer: ") + SDL_GetError();
    return nullptr;
  }
  RendererPtr renderer(SDL_CreateSoftwareRenderer(surface.get()));
  if (!renderer) {
    error = std::string("offscreen renderer: ") + SDL_GetError();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>(renderer.get(), resources);
  impl->owned_surface = std::move(surface);
  impl->owned_renderer = std::move(renderer);
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

const CanvasViewport& SdlRenderer::viewport() const { return impl_->viewport; }

void SdlRenderer::SetTextLanguage(std::string code) {
  impl_->is_chinese = code.starts_with("zh");
  impl_->is_latin = code.starts_with("en");
}

std::shared_ptr<ScenePreloader> SdlRenderer::preloader() const { return impl_->preloader; }

// ---------------------------------------------------------------------------------------------
// [SECTION] frames, rectangles and sprites
// ---------------------------------------------------------------------------------------------

void SdlRenderer::BeginFrame(Color clear) {
  Impl& m = *impl_;
  ++m.frame;
  m.has_stand_ins = false;
  m.left_out.clear();
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(m.sdl, &width, &height);
  m.viewport = CanvasViewport::Fit(width, height);
  if (width != m.output_width || height != m.output_height) {
    m.output_width = width;
    m.output_height = height;
    m.preloader->SetOutput(m.viewport, width, height);
    m.is_shown_valid = false;  // a resized window's surface starts blank
  }
  if (m.preloader->TakeActivation()) {
    m.last_activation_frame = m.frame;
    // The scene that was left is gone: its pictures go before the new one's are made, so that
    // the two are not held at once. What the new scene draws too stays.
    std::erase_if(m.sprites, [&](const auto& entry) {
      if (m.preloader->IsWanted(entry.first)) return false;
      m.preloader->NoteHeld(entry.first, false);
      return true;
    });
  }
  // A story's pictures go once it has moved past them, rather than two seconds later: played on
  // quickly, it would otherwise hold every background and portrait it showed.
  if (m.preloader->TakeAheadChange()) m.has_left_behind = true;
  if (m.has_left_behind) m.has_left_behind = m.DropLeftBehind(m.frame - 1);
  // Again once the load begins, frames after it was asked for (DropForLoadRequest): what they
  // drew stays, and so does what the scene's graphics may show, as the next scene's pictures may
  // be being made by now, which leave out what is held.
  if (m.preloader->TakeLoadStart()) m.DropForLoad(m.frame - 1);
  // A frame that never reached the output leaves the one before it as what the output shows.
  if (m.is_flushed) m.shown_ops.swap(m.ops);
  m.ops.clear();
  m.is_flushed = false;
  m.flushed_ops = 0;
  m.canvas_rect = ToSdl(m.viewport.ToOutput({0, 0, kCanvasWidth, kCanvasHeight}));
  m.clear = {ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255};
}

void SdlRenderer::SetPartialRedraw(bool is_on) {
  impl_->is_partial = is_on;
  if (!is_on) impl_->is_shown_valid = false;
}

int64_t SdlRenderer::redrawn_pixels() const { return impl_->redrawn_pixels; }

SdlRenderer::FrameCosts SdlRenderer::last_frame_costs() const { return impl_->last_costs; }

SdlRenderer::Holdings SdlRenderer::holdings() const {
  const Impl& m = *impl_;
  Holdings h;
  auto bytes = [](const CachedTexture& t) { return t.texture ? int64_t{t.width} * t.height * 4 : 0; };
  for (const auto& [key, t] : m.sprites) h.picture_bytes += bytes(t);
  for (const auto& [key, t] : m.lines) h.line_bytes += bytes(t);
  for (const auto& [key, t] : m.typed_parts) h.line_bytes += bytes(t);
  for (const auto& [key, t] : m.fill_strips) h.strip_bytes += bytes(t);
  h.pictures = m.sprites.size();
  h.lines = m.lines.size() + m.typed_parts.size();
  h.prepared = m.preloader->prepared_count();
  h.prepared_bytes = m.preloader->prepared_bytes();
  return h;
}

void SdlRenderer::Impl::RecordCopy(const CachedTexture& cached, const SDL_Rect* source, const SDL_Rect& target,
                                   SDL_BlendMode blend, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  DrawOp op;
  op.texture_id = cached.id;
  op.texture = cached.texture.get();
  op.has_source = source != nullptr;
  if (source) op.source = *source;
  op.target = target;
  op.blend = blend;
  op.r = r, op.g = g, op.b = b, op.a = a;
  const int w = source ? source->w : cached.width, h = source ? source->h : cached.height;
  op.is_scaled = w != target.w || h != target.h;
  ops.push_back(op);
}

namespace {
int64_t Area(const SDL_Rect& r) { return int64_t{r.w} * r.h; }

// Fewer, larger regions where that costs no more pixels than drawing them apart; a handful at most.
void MergeRegions(std::vector<SDL_Rect>& regions) {
  constexpr size_t kMaxRegions = 6;
  for (bool is_merged = true; is_merged;) {
    is_merged = false;
    for (size_t i = 0; i < regions.size() && !is_merged; ++i)
      for (size_t j = i + 1; j < regions.size() && !is_merged; ++j) {
        SDL_Rect both;
        SDL_UnionRect(&regions[i], &regions[j], &both);
        if (Area(both) <= Area(regions[i]) + Area(regions[j]) + 64 * 64) {
          regions[i] = both;
          regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(j));
          is_merged = true;
        }
      }
  }
  if (regions.size() > kMaxRegions) {
    for (size_t i = 1; i < regions.size(); ++i) SDL_UnionRect(&regions[0], &regions[i], &regions[0]);
    regions.resize(1);
  }
}
}  // namespace

std::vector<SDL_Rect> SdlRenderer::Impl::ChangedRegions() const {
  std::vector<SDL_Rect> regions;
  auto add = [&](const DrawOp& op) {
    SDL_Rect r;
    if (SDL_IntersectRect(&op.target, &canvas_rect, &r)) regions.push_back(r);
  };
  // The primitives the two frames share at their start and at their end draw the same; in
  // between, a primitive that changed in place, or every one when some came or went, marks
  // where it drew before and where it draws now.
  const size_t n = ops.size(), m = shown_ops.size();
  size_t head = 0, tail = 0;
  while (head < n && head < m && ops[head] == shown_ops[head]) ++head;
  while (tail < n - head && tail < m - head && ops[n - 1 - tail] == shown_ops[m - 1 - tail]) ++tail;
  if (n == m) {
    for (size_t i = head; i < n - tail; ++i)
      if (!(ops[i] == shown_ops[i])) add(ops[i]), add(shown_ops[i]);
  } else {
    for (size_t i = head; i < n - tail; ++i) add(ops[i]);
    for (size_t i = head; i < m - tail; ++i) add(shown_ops[i]);
  }
  MergeRegions(regions);
  TakeInScaledCopies(regions);
  return regions;
}

void SdlRenderer::Impl::TakeInScaledCopies(std::vector<SDL_Rect>& regions) const {
  // SDL cuts a scaled copy at the clip rect by scaling its source rect, which may sample other
  // pixels than the whole copy does: a region takes in every scaled copy it touches, so each one
  // is cut exactly as in a whole frame (by the canvas).
  for (SDL_Rect& region : regions)
    for (bool is_grown = true; is_grown;) {
      is_grown = false;
      for (const DrawOp& op : ops) {
        SDL_Rect shown;
        if (!op.is_scaled || !SDL_IntersectRect(&op.target, &canvas_rect, &shown) || !SDL_HasIntersection(&shown, &region)) continue;
        SDL_Rect both;
        SDL_UnionRect(&shown, &region, &both);
        if (!SDL_RectEquals(&both, &region)) region = both, is_grown = true;
      }
    }
}

int64_t SdlRenderer::Impl::DrawCost(const std::vector<SDL_Rect>& regions, size_t from, size_t to) const {
  int64_t cost = 0;
  for (const SDL_Rect& region : regions) {
    cost += Area(region);  // the clear
    for (size_t i = from; i < to; ++i) {
      SDL_Rect drawn;
      if (!SDL_IntersectRect(&ops[i].target, &region, &drawn)) continue;
      cost += Area(drawn) * (ops[i].is_scaled ? 6 : ops[i].blend == SDL_BLENDMODE_NONE ? 1 : 2);
    }
  }
  return cost;
}

bool SdlRenderer::Impl::FlushInsertion(const std::vector<SDL_Rect>& changed) {
  const size_t n = ops.size(), m = shown_ops.size();
  if (n <= m) return false;
  size_t tail = 0;
  while (tail < m && ops[n - 1 - tail] == shown_ops[m - 1 - tail]) ++tail;
  const size_t put_in = m - tail;  // ops[put_in, n - tail) are the new ones
  std::vector<SDL_Rect> regions;
  auto add = [&](const DrawOp& op) {
    SDL_Rect r;
    if (SDL_IntersectRect(&op.target, &canvas_rect, &r)) regions.push_back(r);
  };
  for (size_t i = 0; i < put_in; ++i)
    if (!(ops[i] == shown_ops[i])) add(ops[i]), add(shown_ops[i]);
  for (size_t i = n - tail; i < n; ++i) add(ops[i]);
  MergeRegions(regions);
  TakeInScaledCopies(regions);
  // The new ones are drawn over the regions too, before those are drawn again.
  if (DrawCost({canvas_rect}, put_in, n - tail) - Area(canvas_rect) + DrawCost(regions, 0, n) >= DrawCost(changed, 0, n)) return false;
  // Outside the regions the output holds what the primitives before the new ones draw (the others
  // draw nothing there), so the new ones drawn over it, cut by the canvas as in a whole frame, give
  // the whole frame's pixels; inside them, everything is drawn again over what they drew.
  redrawn_pixels = 0;
  for (size_t i = put_in; i < n - tail; ++i) {
    SDL_Rect shown;
    if (SDL_IntersectRect(&ops[i].target, &canvas_rect, &shown)) redrawn_pixels += Area(shown);
  }
  RunOps(canvas_rect, put_in, n - tail);
  for (const SDL_Rect& region : regions) Redraw(region);
  SDL_RenderSetClipRect(sdl, &canvas_rect);
  return true;
}

void SdlRenderer::Impl::Redraw(const SDL_Rect& region) {
  SDL_RenderSetClipRect(sdl, &region);
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl, clear.r, clear.g, clear.b, 255);
  SDL_RenderFillRect(sdl, &region);
  RunOps(region, 0);
  redrawn_pixels += Area(region);
}

void SdlRenderer::Impl::RunOps(const SDL_Rect& clip, size_t from, size_t to) {
  SDL_RenderSetClipRect(sdl, &clip);
  for (size_t i = from; i < std::min(to, ops.size()); ++i) {
    const DrawOp& op = ops[i];
    if (!SDL_HasIntersection(&op.target, &clip)) continue;
    if (op.is_fill) {
      SDL_SetRenderDrawBlendMode(sdl, op.blend);
      SDL_SetRenderDrawColor(sdl, op.r, op.g, op.b, op.a);
      SDL_RenderFillRect(sdl, &op.target);
    } else {
      SDL_SetTextureBlendMode(op.texture, op.blend);
      SDL_SetTextureColorMod(op.texture, op.r, op.g, op.b);
      SDL_SetTextureAlphaMod(op.texture, op.a);
      SDL_RenderCopy(sdl, op.texture, op.has_source ? &op.source : nullptr, &op.target);
    }
  }
}

void SdlRenderer::Impl::Flush() {
  if (is_flushed) {
    // Drawn after the frame was read back: over it, as a whole frame would.
    if (flushed_ops < ops.size()) RunOps(canvas_rect, flushed_ops);
    flushed_ops = ops.size();
    SDL_RenderSetClipRect(sdl, &canvas_rect);
    return;
  }
  is_flushed = true;
  flushed_ops = ops.size();
  const bool is_whole = !is_partial || !keeps_frame || !is_shown_valid || clear.r != shown_clear.r ||
                        clear.g != shown_clear.g || clear.b != shown_clear.b;
  std::vector<SDL_Rect> regions;
  if (is_whole) {
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, 16, 14, 12, 255);  // the bars
    SDL_RenderClear(sdl);
    regions.push_back(canvas_rect);  // nothing that lies (partly) off the canvas shows on the bars
  } else {
    regions = ChangedRegions();
    if (FlushInsertion(regions)) {
      shown_clear = clear;
      return;
    }
  }
  redrawn_pixels = 0;
  for (const SDL_Rect& region : regions) Redraw(region);
  SDL_RenderSetClipRect(sdl, &canvas_rect);
  shown_clear = clear;
  is_shown_valid = true;
}

bool SdlRenderer::HasStandIns() const { return impl_->has_stand_ins; }

void SdlRenderer::PrepareFirstFrame(const DrawList& draws) { impl_->preloader->PrepareFirstFrame(draws); }

bool SdlRenderer::WaitForLatePictures() {
  Impl& m = *impl_;
  if (m.left_out.empty()) return false;
  // Made side by side: one on its way ahead is made here too, rather than waited for behind
  // everything else asked for ahead (the worker then finds it held and skips it).
  std::vector<std::pair<SpriteKey, std::future<Picture>>> making;
  for (const auto& [key, file] : m.left_out) {
    auto pending = m.late_pictures.find(key);
    if (pending != m.late_pictures.end()) {
      making.emplace_back(key, std::move(pending->second));
      m.late_pictures.erase(pending);
      continue;
    }
#ifdef __EMSCRIPTEN__
    constexpr auto kPolicy = std::launch::deferred;  // no threads: made in the loop below
#else
    constexpr auto kPolicy = std::launch::async;
#endif
    making.emplace_back(key, std::async(kPolicy, [file = file, key = key] {
      auto bytes = Resources::ReadFile(file);
      if (!bytes) return Picture{nullptr, 0, 0, false, "cannot be read"};
      return MakePicture(*bytes, file.extension() == ".svg", std::get<1>(key), std::get<2>(key));
    }));
  }
  CostTimer timer(m.costs.made_ms, &m.costs.made);
  for (auto& [key, pending] : making) m.Hold(key, m.left_out.at(key), pending.get());
  m.left_out.clear();
  return true;
}

void SdlRenderer::EndFrame() {
  Impl& m = *impl_;
  {
    CostTimer timer(m.costs.flush_ms);
    m.Flush();
  }
  if (!m.owned_surface) {
    CostTimer timer(m.costs.present_ms);
    SDL_RenderPresent(m.sdl);
  }
  m.last_costs = std::exchange(m.costs, {});
  // After the present, when only this frame's primitives may be drawn again.
  m.DropLines(m.frame - kLineFrames);
  std::erase_if(m.typed_parts, [&](const auto& entry) { return entry.second.last_used < m.frame; });
  if (m.frame % kMotionFrames == 0) m.DropPastSizes(m.frame - kMotionFrames);
  if (m.frame % kSweepEveryFrames == 0) {
    // What the scene on screen may show again (its hidden dialogs and panels) is kept: made
    // again, it would stall the frame that shows it.
    m.DropSprites(m.frame - kCacheFrames);
    std::erase_if(m.sizes_asked, [&](const auto& entry) { return entry.second < m.frame - 1; });
    // Late pictures no longer asked for once their scene settled.
    std::erase_if(m.late_pictures, [](auto& entry) { return entry.second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    DropUnused(m.fill_strips, m.frame);
    DropUnused(m.layouts, m.frame);
    DropUnused(m.fonts, m.frame);
  }
}

CachedTexture* SdlRenderer::Impl::NearestSprite(const SpriteKey& key) {
  const auto& [name, width, height] = key;
  CachedTexture* nearest = nullptr;
  double best = 0;
  for (auto it = sprites.lower_bound({name, 0, 0}); it != sprites.end() && std::get<0>(it->first) == name; ++it) {
    if (!it->second.texture) continue;
    const double distance = std::abs(std::log(static_cast<double>(it->second.width) * it->second.height / (double(width) * height)));
    if (!nearest || distance < best) {
      nearest = &it->second;
      best = distance;
    }
  }
  if (nearest) nearest->last_used = frame;
  return nearest;
}

void SdlRenderer::Impl::DropSprites(int64_t unused_since) {
  std::erase_if(sprites, [&](const auto& entry) {
    if (entry.second.last_used >= unused_since || preloader->IsDrawnByActiveScene(entry.first) ||
        preloader->IsDrawnByLoadingScene(entry.first))
      return false;
    preloader->NoteHeld(entry.first, false);
    return true;
  });
}

void SdlRenderer::Impl::DropPastSizes(int64_t unused_since) {
  for (auto first = sprites.begin(); first != sprites.end();) {
    // The sizes of one picture are neighbours in the map.
    auto end = first;
    auto last_drawn = first;
    for (; end != sprites.end() && std::get<0>(end->first) == std::get<0>(first->first); ++end)
      if (end->second.last_used > last_drawn->second.last_used) last_drawn = end;
    if (last_drawn->second.last_used < unused_since) {
      for (auto it = first; it != end;) {
        if (it == last_drawn || preloader->IsDrawnByActiveScene(it->first) || preloader->IsDrawnByLoadingScene(it->first)) {
          ++it;
          continue;
        }
        preloader->NoteHeld(it->first, false);
        it = sprites.erase(it);
      }
    }
    first = end;
  }
}

void SdlRenderer::Impl::DropForLoad(int64_t last_drawn) {
  // An earlier background, portraits gone, lines typed out: not held beside the pictures the next
  // scene is being given. What the scene's graphics may still show (its hidden dialogs) stays.
  DropSprites(last_drawn);
  DropLines(last_drawn);
  GiveBackFreedMemory();
}

void SdlRenderer::Impl::DropForLoadRequest(const std::set<SpriteKey>& kept) {
  std::erase_if(sprites, [&](const auto& entry) {
    if (entry.second.last_used > frame - kRecentFrames || kept.count(entry.first) || preloader->IsDrawnByLoadingScene(entry.first))
      return false;
    preloader->NoteHeld(entry.first, false);
    return true;
  });
  DropLines(frame);
  GiveBackFreedMemory();
}

bool SdlRenderer::Impl::DropLeftBehind(int64_t drawn_since) {
  const std::set<SpriteKey> left = preloader->LeftBehind();
  bool is_shown = false;
  std::erase_if(sprites, [&](const auto& entry) {
    if (!left.count(entry.first) || preloader->IsDrawnByLoadingScene(entry.first)) return false;
    if (entry.second.last_used >= drawn_since) return is_shown = true, false;
    preloader->NoteHeld(entry.first, false);
    return true;
  });
  return is_shown;
}

CachedTexture* SdlRenderer::Impl::FillStrip(Uint8 r, Uint8 g, Uint8 b, int width) {
  CachedTexture& strip = fill_strips[(Uint32{r} << 16) | (Uint32{g} << 8) | b];
  strip.last_used = frame;
  if (strip.texture && strip.width >= width) return &strip;
  // As wide as the output, so that no strip a frame has drawn from is replaced before it ends.
  width = std::max(width, output_width);
  strip = {};
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, kFillStripHeight, 32, SDL_PIXELFORMAT_RGB888));
  if (!surface) return nullptr;
  SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, r, g, b));
  strip.texture.reset(SDL_CreateTextureFromSurface(sdl, surface.get()));
  if (!strip.texture) return nullptr;
  strip.id = next_texture_id++;
  strip.width = width;
  strip.height = kFillStripHeight;
  strip.last_used = frame;
  return &strip;
}

void SdlRenderer::Impl::Fill(Rect out, Color color) {
  if (!(out.w > 0) || !(out.h > 0) || !(color.a > 0)) return;
  const Uint8 r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b), a = ToByte(color.a);
  SDL_Rect rect = ToSdl(out);
  if (a == 255) {
    DrawOp op;
    op.is_fill = true;
    op.target = rect;
    op.r = r, op.g = g, op.b = b, op.a = 255;
    Record(op);
    return;
  }
  // Only the part on the output is copied, strip by strip, each unscaled.
  SDL_Rect visible;
  const SDL_Rect output{0, 0, output_width, output_height};
  if (!SDL_IntersectRect(&rect, &output, &visible)) return;
  const CachedTexture* strip = FillStrip(r, g, b, visible.w);
  if (!strip) {
    DrawOp op;
    op.is_fill = true;
    op.target = visible;
    op.blend = SDL_BLENDMODE_BLEND;
    op.r = r, op.g = g, op.b = b, op.a = a;
    Record(op);
    return;
  }
  for (int y = visible.y; y < visible.y + visible.h; y += kFillStripHeight) {
    const int h = std::min(kFillStripHeight, visible.y + visible.h - y);
    SDL_Rect source{0, 0, visible.w, h};
    SDL_Rect target{visible.x, y, visible.w, h};
    RecordCopy(*strip, &source, target, SDL_BLENDMODE_BLEND, 255, 255, 255, a);
  }
}

void SdlRenderer::FillRect(Rect dst, Color color) { impl_->Fill(impl_->viewport.ToOutput(dst), color); }

CachedTexture* SdlRenderer::Impl::SpriteTexture(const std::string& name, Rect out) {
  const std::optional<std::filesystem::path>& file = SpriteFile(name);
  if (!file) {
    Warn("sprite:" + name, "sprite \"" + name + "\": no sprites/" + name + ".svg or .png under " + resources.root().string());
    return nullptr;
  }
  // A PNG is loaded once, at its own size; an SVG once per size it is drawn at.
  std::optional<SpriteKey> key = PicturePreloader::KeyFor(name, file->extension() == ".svg", out, output_width, output_height);
  if (!key) return nullptr;
  auto it = sprites.find(*key);
  if (it == sprites.end()) {
    std::optional<Picture> picture = preloader->Take(*key);
    // A size not asked for in the last frame is likely a size in motion (a tween): drawn from the
    // nearest size already made, it costs a scaled copy instead of a rasterisation every frame.
    // A size asked for two frames running is made.
    int64_t& asked = sizes_asked[*key];
    const bool is_settled = asked == frame - 1 || asked == frame;
    asked = frame;
    if (!picture && !is_settled)
      if (CachedTexture* nearest = NearestSprite(*key)) return StandIn(nearest);
    // Asked for ahead and on its way: shown once made there, not made a second time here.
    if (!picture && preloader->IsComingAhead(*key)) {
      if (CachedTexture* nearest = NearestSprite(*key)) return StandIn(nearest);
      is_late = true;
      left_out.emplace(*key, *file);
      has_stand_ins = true;
      return nullptr;
    }
    auto make = [path = *file, key = *key] {
      auto bytes = Resources::ReadFile(path);
      if (!bytes) return Picture{nullptr, 0, 0, false, "cannot be read"};
      return MakePicture(*bytes, path.extension() == ".svg", std::get<1>(key), std::get<2>(key));
    };
#ifndef __EMSCRIPTEN__
    // Right after a scene change, a picture that its code picked at start (a portrait, a
    // thumbnail) and that could not be prepared is made on a thread of its own and shows a frame
    // or two later, while the new scene's first frames keep their pace. So is, at any time, a new
    // size of a picture already made at another (a panel grown to its text), which is drawn from
    // that size meanwhile; one such size per picture at a time.
    CachedTexture* nearest = picture ? nullptr : NearestSprite(*key);
    if (!picture && (frame - last_activation_frame <= kLateFrames || nearest)) {
      auto pending = late_pictures.find(*key);
      if (pending == late_pictures.end()) {
        const auto same = late_pictures.lower_bound({name, 0, 0});
        if (nearest && same != late_pictures.end() && std::get<0>(same->first) == name) return StandIn(nearest);
        pending = late_pictures.emplace(*key, std::async(std::launch::async, make)).first;
      }
      if (pending->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (nearest) return StandIn(nearest);
        is_late = true;
        left_out.emplace(*key, *file);
        has_stand_ins = true;
        return nullptr;
      }
      picture = pending->second.get();
      late_pictures.erase(pending);
    }
#endif
    if (!picture) {
      CostTimer timer(costs.made_ms, &costs.made);
      picture = make();
      it = Hold(*key, *file, std::move(*picture));
    } else {  // prepared, or made late on a thread of its own
      CostTimer timer(costs.prepared_ms, &costs.prepared);
      it = Hold(*key, *file, std::move(*picture));
    }
  }
  it->second.last_used = frame;
  return it->second.texture ? &it->second : nullptr;
}

std::map<SpriteKey, CachedTexture>::iterator SdlRenderer::Impl::Hold(const SpriteKey& key, const std::filesystem::path& file,
                                                                      Picture picture) {
  // A story's next background is drawn in the frame that no longer draws the one before: that one
  // goes first, rather than being held beside the picture and its texture while it is copied.
  if (has_left_behind) has_left_behind = DropLeftBehind(frame);
  CachedTexture made;
  if (picture.surface) made.texture.reset(SDL_CreateTextureFromSurface(sdl, picture.surface.get()));
  if (made.texture) {
    made.id = next_texture_id++;
    SDL_SetTextureScaleMode(made.texture.get(), SDL_ScaleModeLinear);
    made.width = picture.surface->w;
    made.height = picture.surface->h;
    made.shape_width = picture.shape_width;
    made.shape_height = picture.shape_height;
    made.is_opaque = picture.is_opaque;
  } else {
    Warn("sprite-bad:" + std::get<0>(key), file.string() + ": cannot be drawn: " + (picture.error.empty() ? SDL_GetError() : picture.error));
  }
  auto it = sprites.insert_or_assign(key, std::move(made)).first;
  preloader->NoteHeld(key, true);
  return it;
}

void SdlRenderer::Impl::HoldAhead(const SpriteKey& key, Picture picture) {
  if (sprites.count(key)) return;
  CostTimer timer(costs.ahead_ms, &costs.ahead);
  const std::optional<std::filesystem::path>& file = SpriteFile(std::get<0>(key));
  Hold(key, file.value_or(std::get<0>(key)), std::move(picture))->second.last_used = frame;
}

void SdlRenderer::DrawSprite(const SpriteRef& sprite, Rect dst, Color tint) {
  Impl& m = *impl_;
  Rect out = m.viewport.ToOutput(dst);
  if (!(out.w > 0) || !(out.h > 0) || !(tint.a > 0)) return;
  m.is_late = false;
  CachedTexture* cached = m.SpriteTexture(sprite.name, out);
  if (!cached) {
    if (!m.is_late) m.Fill(out, {1, 0, 1, 0.5f * tint.a});  // a missing picture shows as a magenta patch
    return;
  }
  const Uint8 alpha = ToByte(tint.a);
  // A picture without transparency, drawn untinted, is a plain copy.
  const bool is_copy = cached->is_opaque && alpha == 255;
  const SDL_BlendMode blend = is_copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  const Uint8 r = ToByte(tint.r), g = ToByte(tint.g), b = ToByte(tint.b);
  SDL_Rect rect = ToSdl(out);
  const int max_w = m.output_width * kMaxPictureOutputs, max_h = m.output_height * kMaxPictureOutputs;
  if (rect.w <= max_w && rect.h <= max_h) {
    m.RecordCopy(*cached, nullptr, rect, blend, r, g, b, alpha);
    return;
  }
  // SDL's software renderer stretches a copy that crosses the output's edge into a scratch
  // surface of the whole destination first: a rect of huge size is cut to what shows instead.
  SDL_Rect visible;
  const SDL_Rect output{0, 0, m.output_width, m.output_height};
  if (!SDL_IntersectRect(&rect, &output, &visible)) return;
  const double sx = static_cast<double>(cached->width) / rect.w, sy = static_cast<double>(cached->height) / rect.h;
  SDL_Rect source{static_cast<int>((visible.x - rect.x) * sx), static_cast<int>((visible.y - rect.y) * sy),
                  std::max(1, static_cast<int>(std::lround(visible.w * sx))), std::max(1, static_cast<int>(std::lround(visible.h * sy)))};
  m.RecordCopy(*cached, &source, visible, blend, r, g, b, alpha);
}

void SdlRenderer::DrawSpriteFitted(const SpriteRef& sprite, Rect dst, Color tint) {
  Impl& m = *impl_;
  Rect out = m.viewport.ToOutput(dst);
  if (!(out.w > 0) || !(out.h > 0) || !(tint.a > 0)) return;
  // An SVG rasterised for this rect keeps its own shape, which the texture remembers.
  m.is_late = false;
  CachedTexture* cached = m.SpriteTexture(sprite.name, out);
  if (m.is_late) return;
  if (!cached || cached->shape_width <= 0 || cached->shape_height <= 0) return DrawSprite(sprite, dst, tint);
  const float scale = std::min(dst.w / cached->shape_width, dst.h / cached->shape_height);
  const float w = cached->shape_width * scale, h = cached->shape_height * scale;
  DrawSprite(sprite, {dst.x + (dst.w - w) / 2, dst.y + (dst.h - h) / 2, w, h}, tint);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] text
// ---------------------------------------------------------------------------------------------

FaceFile* SdlRenderer::Impl::ResolveFace(Face face) {
  const size_t i = static_cast<size_t>(face);
  if (is_face_resolved[i]) return faces[i] ? &*faces[i] : nullptr;
  is_face_resolved[i] = true;
  const FaceSource& source = kFaceSources[i];
  std::error_code ec;
  const auto found = resources.FindFile(source.game_file);
  const std::filesystem::path game_file = found ? *found : resources.generated_root() / source.game_file;
  if (found) {
    faces[i] = FaceFile{game_file, 0, false, nullptr, false};
  } else if (std::filesystem::is_regular_file(source.system_file, ec)) {
    Warn(std::string("face:") + source.game_file, game_file.string() + " is not built yet: drawing its text with " +
                                                     source.system_file + " (face " + std::to_string(source.system_index) +
                                                     ") meanwhile");
    faces[i] = FaceFile{source.system_file, source.system_index, false, nullptr, false};
  } else if (IsBoldFace(face)) {
    if (FaceFile* regular = ResolveFace(RegularOf(face))) {
      faces[i] = *regular;
      faces[i]->is_synthetic_bold = true;
    }
  } else {
    Warn(std::string("face-missing:") + source.game_file,
         "no font for text: neither " + game_file.string() + " nor " + source.system_file + " exists");
  }
  return faces[i] ? &*faces[i] : nullptr;
}

Face SdlRenderer::Impl::FaceForText(const std::string& text, bool is_bold) {
  const Face fallback = FaceFor(is_bold);
  if (!is_latin) return fallback;
  auto it = latin_covers.find(text);
  if (it == latin_covers.end()) {
    if (latin_covers.size() > 4096) latin_covers.clear();  // texts of past scenes
    TTF_Font* latin = Font(Face::kLatin, 16);
    bool covers = latin != nullptr;
    for (char32_t c : DecodeUtf8(text))
      if (covers && c != U'\n' && c != U'\r') covers = TTF_GlyphIsProvided32(latin, static_cast<Uint32>(c)) != 0;
    it = latin_covers.emplace(text, covers).first;
  }
  if (!it->second) return fallback;
  return is_bold ? Face::kLatinBold : Face::kLatin;
}

TTF_Font* SdlRenderer::Impl::Font(Face face, int pixel_size) {
  if (!has_ttf) return nullptr;
  pixel_size = std::clamp(pixel_size, 1, 2000);
  FontKey key{face, pixel_size};
  auto it = fonts.find(key);
  if (it == fonts.end()) {
    CostTimer timer(costs.font_ms, &costs.fonts);
    CachedFont made;
    if (FaceFile* file = ResolveFace(face)) {
      if (!file->has_tried_bytes) {
        file->has_tried_bytes = true;
        file->bytes = FontBytes::Open(file->file);
      }
      if (file->bytes) {
        if (SDL_RWops* stream = file->bytes->Stream()) made.font.reset(TTF_OpenFontIndexRW(stream, 1, pixel_size, file->index));
        made.bytes = file->bytes;
      } else {
        made.font.reset(TTF_OpenFontIndex(file->file.string().c_str(), pixel_size, file->index));
      }
      if (!made.font) Warn("font-open:" + file->file.string(), file->file.string() + ": cannot be opened: " + TTF_GetError());
      else if (file->is_synthetic_bold) TTF_SetFontStyle(made.font.get(), TTF_STYLE_BOLD);
    }
    it = fonts.emplace(key, std::move(made)).first;
  }
  it->second.last_used = frame;
  return it->second.font.get();
}

const CachedLayout* SdlRenderer::Impl::Layout(Face face, const std::string& text, float font_size, float max_width) {
  const int size = std::max(1, static_cast<int>(std::lround(font_size)));
  LayoutKey key{face, size, max_width, text};
  auto it = layouts.find(key);
  if (it == layouts.end()) {
    CostTimer timer(costs.layout_ms, &costs.layouts);
    TTF_Font* font = Font(face, size);
    if (!font) return nullptr;
    auto measure = [font](std::string_view run) {
      std::string s(run);
      int w = 0;
      int h = 0;
      return TTF_SizeUTF8(font, s.c_str(), &w, &h) == 0 ? static_cast<float>(w) : 0.f;
    };
    CachedLayout made;
    made.lines = BreakLines(text, max_width, measure);
    for (const std::string& line : made.lines) made.widths.push_back(line.empty() ? 0.f : measure(line));
    // The font is opened at the rounded size; scale its metrics to the size asked for.
    const float k = font_size / static_cast<float>(size);
    for (float& w : made.widths) w *= k;
    made.ascent = static_cast<float>(TTF_FontAscent(font)) * k;
    made.height = static_cast<float>(TTF_FontHeight(font)) * k;
    it = layouts.emplace(std::move(key), std::move(made)).first;
  }
  it->second.last_used = frame;
  return &it->second;
}

std::vector<TextLine> SdlRenderer::Impl::Place(const CachedLayout& layout, Rect box, const TextStyle& style) const {
  // Each line owns a band of font_size * line_spacing; the glyphs' visual middle (about 0.38 em
  // above the baseline for kana, ideographs and Latin capitals alike) sits in the band's middle.
  const float advance = style.font_size * style.line_spacing;
  const float block = advance * static_cast<float>(layout.lines.size());
  float top = box.y;
  if (style.v_align == VAlign::kMiddle) top = box.y + (box.h - block) / 2;
  else if (style.v_align == VAlign::kBottom) top = box.y + box.h - block;
  std::vector<TextLine> placed;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const float width = layout.widths[i];
    float x = box.x;
    if (style.h_align == HAlign::kCenter) x = box.x + (box.w - width) / 2;
    else if (style.h_align == HAlign::kRight) x = box.x + box.w - width;
    const float baseline = top + advance * (static_cast<float>(i) + 0.5f) + 0.38f * style.font_size;
    placed.push_back({layout.lines[i], {x, baseline - layout.ascent, width, layout.height}, baseline});
  }
  return placed;
}

float SdlRenderer::TextHeight(const std::string& text, float width, const TextStyle& style) {
  const std::vector<TextLine> lines = LayOutText(text, {0, 0, width, 0}, style);
  return static_cast<float>(lines.size()) * style.font_size * style.line_spacing;
}

std::vector<TextLine> SdlRenderer::LayOutText(const std::string& text, Rect box, const TextStyle& style) {
  Impl& m = *impl_;
  if (text.empty() || style.font_size <= 0) return {};
  const CachedLayout* layout = m.Layout(m.FaceForText(text, style.is_bold), text, style.font_size, box.w);
  return layout ? m.Place(*layout, box, style) : std::vector<TextLine>{};
}

void SdlRenderer::Impl::DropLines(int64_t unused_since) {
  std::erase_if(lines, [&](const auto& entry) { return entry.second.last_used < unused_since; });
  std::erase_if(typed_parts, [&](const auto& entry) { return entry.second.last_used < unused_since; });
}

CachedTexture* SdlRenderer::Impl::LineTexture(Face face, int pixel_size, SDL_Color colour, const std::string& line,
                                              bool is_typed_part) {
  LineKey key{face, pixel_size, (Uint32{colour.r} << 16) | (Uint32{colour.g} << 8) | colour.b, line};
  // The same text may be a whole line and a part of another: made once, and kept as a whole
  // line once it is drawn as one.
  std::map<LineKey, CachedTexture>* kept = &lines;
  auto it = lines.find(key);
  if (it == lines.end()) {
    auto part = typed_parts.find(key);
    if (part != typed_parts.end() && !is_typed_part) it = lines.insert(typed_parts.extract(part)).position;
    else if (is_typed_part) kept = &typed_parts, it = part;
  }
  if (it == kept->end()) {
    CostTimer timer(costs.line_ms, &costs.lines);
    CachedTexture made;
    if (TTF_Font* font = Font(face, pixel_size)) {
      // Drawn in its colour, once: a tinted copy costs SDL's software blitter over twice a plain
      // blended one. A fade changes only the alpha, which costs nothing.
      SurfacePtr surface(TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{colour.r, colour.g, colour.b, 255}));
      if (surface) made.texture.reset(SDL_CreateTextureFromSurface(sdl, surface.get()));
      if (made.texture) {
        made.id = next_texture_id++;
        made.width = surface->w;
        made.height = surface->h;
      } else {
        Warn("line:" + line, "text \"" + line + "\" cannot be drawn: " + TTF_GetError());
      }
    }
    it = kept->emplace(std::move(key), std::move(made)).first;
  }
  it->second.last_used = frame;
  return it->second.texture ? &it->second : nullptr;
}

void SdlRenderer::DrawText(const std::string& text, Rect box, const TextStyle& style) {
  Impl& m = *impl_;
  if (style.color.a <= 0) return;
  const Face face = m.FaceForText(text, style.is_bold);
  std::vector<TextLine> placed = LayOutText(text, box, style);
  if (placed.empty()) return;
  const int pixel_size = std::max(1, static_cast<int>(std::lround(style.font_size * m.viewport.scale)));
  TTF_Font* font = m.Font(face, pixel_size);
  if (!font) return;
  const float ascent = static_cast<float>(TTF_FontAscent(font));
  const CanvasViewport& v = m.viewport;
  const SDL_Color colour{ToByte(style.color.r), ToByte(style.color.g), ToByte(style.color.b), 255};
  // A text being typed out draws the first visible_chars code points; the line break between two
  // lines counts as one.
  long left = style.visible_chars < 0 ? -1 : style.visible_chars;
  for (const TextLine& full : placed) {
    if (left == 0) break;
    TextLine line = full;
    const size_t full_length = line.text.size();
    if (left > 0) {
      const size_t cut = Utf8PrefixBytes(line.text, static_cast<size_t>(left));
      left -= static_cast<long>(Utf8Count(line.text.substr(0, cut))) + 1;
      if (left < 0) left = 0;
      line.text.resize(cut);
    }
    if (line.text.empty()) continue;
    CachedTexture* cached = m.LineTexture(face, pixel_size, colour, line.text, line.text.size() != full_length);
    if (!cached) continue;
    // The line is drawn at its own pixel width, which may differ from the canvas measure scaled
    // by a pixel or two: align that width, not the measured one.
    const float w = static_cast<float>(cached->width);
    float x = v.offset_x + line.rect.x * v.scale;
    // A line typed out part way starts where the whole line starts, so its letters never move.
    const bool is_whole = line.text.size() == full_length;
    if (is_whole && style.h_align == HAlign::kCenter) x = v.offset_x + (line.rect.x + line.rect.w / 2) * v.scale - w / 2;
    else if (is_whole && style.h_align == HAlign::kRight) x = v.offset_x + (line.rect.x + line.rect.w) * v.scale - w;
    const float y = v.offset_y + line.baseline * v.scale - ascent;
    SDL_Rect rect{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), cached->width, cached->height};
    m.RecordCopy(*cached, nullptr, rect, SDL_BLENDMODE_BLEND, 255, 255, 255, ToByte(style.color.a));
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] reading the frame back
// ---------------------------------------------------------------------------------------------

std::optional<PixelImage> SdlRenderer::ReadPixels(std::string& error) {
  Impl& m = *impl_;
  PixelImage image;
  if (SDL_GetRendererOutputSize(m.sdl, &image.width, &image.height) != 0) {
    error = std::string("reading the frame: ") + SDL_GetError();
    return std::nullopt;
  }
  image.argb.resize(static_cast<size_t>(image.width) * image.height);
  m.Flush();
  SDL_RenderSetClipRect(m.sdl, nullptr);
  const int status = SDL_RenderReadPixels(m.sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, image.argb.data(), image.width * 4);
  SDL_RenderSetClipRect(m.sdl, &m.canvas_rect);
  if (status != 0) {
    error = std::string("reading the frame: ") + SDL_GetError();
    return std::nullopt;
  }
  return image;
}

std::string SdlRenderer::SavePng(const std::filesystem::path& file) {
  std::string error;
  std::optional<PixelImage> image = ReadPixels(error);
  if (!image) return file.string() + ": " + error;
  return image->WritePng(file);
}

}  // namespace pb
