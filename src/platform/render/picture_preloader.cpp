#include "platform/render/picture_preloader.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/render/draw_list.h"

namespace pb {

namespace {

// Runs job(i) for i in [0, count) on a few threads (inline where there are none).
template <class Job>
void RunJobs(size_t count, const Job& job) {
#ifdef __EMSCRIPTEN__
  for (size_t i = 0; i < count; ++i) job(i);
#else
  const size_t threads = std::min<size_t>({count, 4, std::max(1u, std::thread::hardware_concurrency())});
  if (threads <= 1) {
    for (size_t i = 0; i < count; ++i) job(i);
    return;
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (size_t i = next++; i < count; i = next++) job(i);
    });
  for (auto& thread : pool) thread.join();
#endif
}

// The pictures a draw list shows, in drawing order.
[[maybe_unused]] std::vector<DrawList::Sprite> SpritesOf(const DrawList& draws) {
  std::vector<DrawList::Sprite> sprites;
  for (const DrawList::Call& call : draws.calls())
    if (const auto* sprite = std::get_if<DrawList::Sprite>(&call)) sprites.push_back(*sprite);
  return sprites;
}

}  // namespace

PicturePreloader::PicturePreloader(const Resources& resources)
    : resources_(resources.root(), resources.generated_root()) {}

std::optional<PictureKey> PicturePreloader::KeyFor(const std::string& name, bool is_svg, Rect out, int output_width,
                                                   int output_height) {
  if (!(out.w > 0) || !(out.h > 0)) return std::nullopt;  // also refuses NaN
  if (!is_svg) return PictureKey{name, 0, 0};
  // Limited in float first: a size beyond int's range must not be converted.
  const float limit_w = static_cast<float>(std::max(1, output_width)) * kMaxPictureOutputs * 2;
  const float limit_h = static_cast<float>(std::max(1, output_height)) * kMaxPictureOutputs * 2;
  int w = static_cast<int>(std::min(out.w, limit_w));
  int h = static_cast<int>(std::min(out.h, limit_h));
  if (w <= 0 || h <= 0) return std::nullopt;
  LimitPictureSize(output_width, output_height, w, h);
  return PictureKey{name, w, h};
}

void PicturePreloader::SetOutput(const CanvasViewport& viewport, int output_width, int output_height) {
  std::lock_guard lock(mutex_);
  viewport_ = viewport;
  output_width_ = output_width;
  output_height_ = output_height;
}

void PicturePreloader::NoteHeld(const PictureKey& key, bool is_held) {
  std::lock_guard lock(mutex_);
  if (is_held) held_.insert(key);
  else held_.erase(key);
}

std::optional<Picture> PicturePreloader::Take(const PictureKey& key) {
  AwaitFirstScene();
  std::lock_guard lock(mutex_);
  auto it = prepared_.find(key);
  if (it == prepared_.end()) return std::nullopt;
  Picture picture = std::move(it->second.picture);
  prepared_.erase(it);
  return picture;
}

size_t PicturePreloader::prepared_count() const {
  AwaitFirstScene();
  std::lock_guard lock(mutex_);
  return prepared_.size();
}

int64_t PicturePreloader::prepared_bytes() const {
  AwaitFirstScene();
  std::lock_guard lock(mutex_);
  int64_t bytes = 0;
  for (const auto& [key, prepared] : prepared_)
    if (const SDL_Surface* s = prepared.picture.surface.get()) bytes += int64_t{s->pitch} * s->h;
  return bytes;
}

bool PicturePreloader::IsWanted(const PictureKey& key) const {
  AwaitFirstScene();
  std::lock_guard lock(mutex_);
  return !active_wanted_ || active_wanted_->count(key) > 0;
}

bool PicturePreloader::IsDrawnByActiveScene(const PictureKey& key) const {
  AwaitFirstScene();
  std::lock_guard lock(mutex_);
  return active_wanted_ && active_wanted_->count(key) > 0;
}

bool PicturePreloader::IsDrawnByLoadingScene(const PictureKey& key) const {
  std::lock_guard lock(mutex_);
  return std::any_of(wanted_.begin(), wanted_.end(), [&](const auto& entry) { return entry.second.count(key) > 0; });
}

bool PicturePreloader::MakeReady(double budget_ms) {
  if (!maker_) return true;
  AwaitFirstScene();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  for (bool is_first = true;; is_first = false) {
    PictureKey key;
    Picture picture;
    double pixels = 0;
    {
      std::lock_guard lock(mutex_);
      if (generation_ == active_generation_) return true;  // nothing is loading
      // The largest first, alone if it must be; then the largest that is expected to fit in
      // what is left of the budget, at the pace the last ones were made.
      const double left_ms = budget_ms - std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      auto pick = prepared_.end();
      bool is_any_left = false;
      for (auto it = prepared_.begin(); it != prepared_.end(); ++it) {
        if (it->second.generation != generation_) continue;
        is_any_left = true;
        const SDL_Surface* s = it->second.picture.surface.get();
        const double size = s ? static_cast<double>(s->w) * s->h : 0;
        if ((is_first || size * ms_per_pixel_ <= left_ms) && (pick == prepared_.end() || size > pixels)) pick = it, pixels = size;
      }
      if (!is_any_left) return true;
      if (pick == prepared_.end()) return false;
      key = pick->first;
      picture = std::move(pick->second.picture);
      prepared_.erase(pick);
    }
    const Clock::time_point made = Clock::now();
    maker_(key, std::move(picture));  // unlocked: the maker tells this preloader what it holds
    // Small pictures' times are mostly the call's own; large ones tell the pace.
    if (pixels >= 256 * 256)
      ms_per_pixel_ = (ms_per_pixel_ + std::chrono::duration<double, std::milli>(Clock::now() - made).count() / pixels) / 2;
  }
}

void PicturePreloader::SceneActivated() {
  std::lock_guard lock(mutex_);
  std::erase_if(prepared_, [this](const auto& entry) { return entry.second.generation < generation_; });
  if (auto it = wanted_.find(generation_); it != wanted_.end()) active_wanted_ = std::move(it->second);
  else active_wanted_.reset();
  wanted_.clear();
  active_generation_ = generation_;
  ahead_made_.clear();
  ahead_ever_.clear();
  ahead_now_.clear();
  activated_ = true;
}

std::set<PictureKey> PicturePreloader::KeysOf(const Sprites& sprites, const Files& files, const Output& output) {
  std::set<PictureKey> keys;
  for (const DrawList::Sprite* draw : sprites)
    if (const std::optional<File>& file = files.at(draw->sprite.name))
      if (auto key = KeyFor(draw->sprite.name, file->is_svg, output.viewport.ToOutput(draw->dst), output.width, output.height))
        keys.insert(*key);
  return keys;
}

PicturePreloader::Files PicturePreloader::ReadFiles(const Sprites& sprites) const {
  Files files;
  for (const DrawList::Sprite* draw : sprites) {
    const std::string& name = draw->sprite.name;
    if (files.count(name)) continue;
    std::optional<File>& file = files[name];
    if (auto path = resources_.FindSprite(name))
      if (auto bytes = Resources::ReadFile(*path)) file = File{path->extension() == ".svg", std::move(*bytes)};
  }
  return files;
}

std::map<PictureKey, Picture> PicturePreloader::MakePictures(const Sprites& sprites, const Files& files, const Output& output,
                                                             const std::function<bool(const PictureKey&)>& is_needed,
                                                             std::set<PictureKey>& wanted) const {
  struct Job {
    PictureKey key;
    const File* file = nullptr;
    Picture picture;
  };
  std::map<PictureKey, Picture> made;
  auto make_all = [&](std::vector<Job>& jobs) {
    // Largest first: a scene's room is most of its pixels and takes longer than all the rest on
    // the other threads, so the set is ready when the room is, had it started at once.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
      return int64_t{std::get<1>(a.key)} * std::get<2>(a.key) > int64_t{std::get<1>(b.key)} * std::get<2>(b.key);
    });
    RunJobs(jobs.size(), [&](size_t i) {
      Job& job = jobs[i];
      job.picture = MakePicture(job.file->bytes, job.file->is_svg, std::get<1>(job.key), std::get<2>(job.key));
    });
    for (Job& job : jobs) made.emplace(job.key, std::move(job.picture));
  };
  auto add_job = [&](std::vector<Job>& jobs, const std::string& name, Rect canvas_rect) -> std::optional<PictureKey> {
    auto found = files.find(name);
    if (found == files.end() || !found->second) return std::nullopt;
    const File& file = *found->second;
    auto key = KeyFor(name, file.is_svg, output.viewport.ToOutput(canvas_rect), output.width, output.height);
    if (!key) return std::nullopt;
    wanted.insert(*key);
    const bool is_queued = std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.key == *key; });
    if (!is_queued && !made.count(*key) && is_needed(*key)) jobs.push_back({*key, &file, {}});
    return key;
  };

  // First every rect as drawn; then, for pictures drawn keeping their shape, the fitted rect
  // that the shape found in the first pass gives.
  std::vector<Job> jobs;
  std::vector<std::pair<const DrawList::Sprite*, PictureKey>> fitted;
  for (const DrawList::Sprite* draw : sprites)
    if (auto key = add_job(jobs, draw->sprite.name, draw->dst); key && draw->is_fitted) fitted.emplace_back(draw, *key);
  make_all(jobs);

  std::vector<Job> fitted_jobs;
  for (const auto& [draw, key] : fitted) {
    auto it = made.find(key);
    if (it == made.end() || it->second.shape_width <= 0 || it->second.shape_height <= 0) continue;
    const Rect dst = draw->dst;
    const float scale = std::min(dst.w / it->second.shape_width, dst.h / it->second.shape_height);
    const float w = it->second.shape_width * scale, h = it->second.shape_height * scale;
    add_job(fitted_jobs, draw->sprite.name, {dst.x + (dst.w - w) / 2, dst.y + (dst.h - h) / 2, w, h});
  }
  make_all(fitted_jobs);
  return made;
}

int PicturePreloader::BeginPreparing() {
  int generation = 0;
  {
    std::lock_guard lock(mutex_);
    generation = ++generation_;
  }
  load_started_ = true;
  return generation;
}

void PicturePreloader::AwaitFirstScene() const {
  std::shared_future<void> first, first_frame;
  {
    std::lock_guard lock(mutex_);
    first = first_scene_;
    first_frame = first_frame_;
  }
  if (first.valid()) first.wait();
  if (first_frame.valid()) first_frame.wait();
}

void PicturePreloader::PrepareScene(const DrawList& draws) {
  AwaitFirstScene();  // one scene's pictures at a time
  MakeScene(draws, BeginPreparing());
}

void PicturePreloader::PrepareFirstScene(const DrawList& draws) {
#ifdef __EMSCRIPTEN__
  PrepareScene(draws);
#else
  AwaitFirstScene();
  const int generation = BeginPreparing();
  // Its keys now, on this thread, so that the first frame's own pictures (PrepareFirstFrame) can
  // leave them to it from the start.
  std::set<PictureKey> keys;
  {
    std::lock_guard lock(mutex_);
    for (const DrawList::Call& call : draws.calls())
      if (const auto* sprite = std::get_if<DrawList::Sprite>(&call))
        if (auto path = resources_.FindSprite(sprite->sprite.name))
          if (auto key = KeyFor(sprite->sprite.name, path->extension() == ".svg", viewport_.ToOutput(sprite->dst), output_width_, output_height_))
            keys.insert(*key);
  }
  auto made = std::async(std::launch::async, [this, draws, generation] { MakeScene(draws, generation); }).share();
  std::lock_guard lock(mutex_);
  first_scene_ = std::move(made);
  first_scene_keys_ = std::move(keys);
#endif
}

void PicturePreloader::PrepareFirstFrame(const DrawList& draws) {
#ifdef __EMSCRIPTEN__
  (void)draws;
#else
  std::vector<DrawList::Sprite> sprites = SpritesOf(draws);
  std::lock_guard lock(mutex_);
  if (first_frame_.valid()) return;  // a run has one first frame
  const Output output{viewport_, output_width_, output_height_};
  const int generation = generation_;
  first_frame_ = std::async(std::launch::async, [this, sprites = std::move(sprites), output, generation] {
    Sprites drawn;
    for (const DrawList::Sprite& sprite : sprites) drawn.push_back(&sprite);
    std::set<PictureKey> wanted;
    std::map<PictureKey, Picture> made = MakePictures(drawn, ReadFiles(drawn), output, [this](const PictureKey& key) {
      std::lock_guard lock(mutex_);
      return !held_.count(key) && !prepared_.count(key) && !first_scene_keys_.count(key);
    }, wanted);
    std::lock_guard lock(mutex_);
    for (auto& [key, picture] : made)
      if (picture.surface && !held_.count(key) && !prepared_.count(key)) prepared_[key] = Prepared{std::move(picture), generation};
  }).share();
#endif
}

void PicturePreloader::MakeScene(const DrawList& draws, int generation) {
  Output output;
  {
    std::lock_guard lock(mutex_);
    output = {viewport_, output_width_, output_height_};
  }
  Sprites sprites;
  for (const DrawList::Call& call : draws.calls())
    if (const auto* sprite = std::get_if<DrawList::Sprite>(&call)) sprites.push_back(sprite);
  const Files files = ReadFiles(sprites);
  // Pictures prepared before, for the scene on screen (what it has not shown yet) or for a load
  // given up, go before this scene's are made, so that the two sets are not held at once; those
  // this scene draws too are kept for it.
  {
    const std::set<PictureKey> drawn = KeysOf(sprites, files, output);
    std::lock_guard lock(mutex_);
    for (auto it = prepared_.begin(); it != prepared_.end();) {
      if (it->second.generation < generation && !drawn.count(it->first)) {
        it = prepared_.erase(it);
        continue;
      }
      it->second.generation = std::max(it->second.generation, generation);
      ++it;
    }
  }

  std::set<PictureKey> wanted;  // every picture the scene draws, held already or not
  std::map<PictureKey, Picture> made = MakePictures(sprites, files, output, [this](const PictureKey& key) {
    std::lock_guard lock(mutex_);
    return !held_.count(key) && !prepared_.count(key);
  }, wanted);

  std::lock_guard lock(mutex_);
  // The first scene may have become active while its pictures were being made.
  if (generation == active_generation_) active_wanted_ = std::move(wanted);
  else wanted_[generation] = std::move(wanted);
  for (auto& [key, picture] : made)
    if (picture.surface && !held_.count(key)) prepared_[key] = Prepared{std::move(picture), generation};
}

// ---- pictures asked for ahead ----

PicturePreloader::~PicturePreloader() {
  AwaitFirstScene();
  {
    std::lock_guard lock(mutex_);
    is_stopping_ = true;
  }
  if (ahead_worker_.valid()) ahead_worker_.wait();
}

void PicturePreloader::LoadRequested(const DrawList& kept) {
  if (!on_load_requested_) return;
  std::set<PictureKey> keys;
  {
    std::lock_guard lock(mutex_);
    for (const DrawList::Sprite& sprite : SpritesOf(kept))
      if (auto path = resources_.FindSprite(sprite.sprite.name))
        if (auto key = KeyFor(sprite.sprite.name, path->extension() == ".svg", viewport_.ToOutput(sprite.dst), output_width_, output_height_))
          keys.insert(*key);
  }
  on_load_requested_(keys);
}

std::set<PictureKey> PicturePreloader::LeftBehind() const {
  std::lock_guard lock(mutex_);
  std::set<PictureKey> left;
  std::set_difference(ahead_ever_.begin(), ahead_ever_.end(), ahead_now_.begin(), ahead_now_.end(),
                      std::inserter(left, left.end()));
  return left;
}

void PicturePreloader::PrepareAhead(const DrawList& draws) {
  std::vector<DrawList::Sprite> sprites = SpritesOf(draws);
  std::lock_guard lock(mutex_);
  if (generation_ != active_generation_) return;  // a load is preparing the next scene
  std::set<PictureKey> asked;
  for (const DrawList::Sprite& sprite : sprites)
    if (auto path = resources_.FindSprite(sprite.sprite.name))
      if (auto key = KeyFor(sprite.sprite.name, path->extension() == ".svg", viewport_.ToOutput(sprite.dst), output_width_, output_height_))
        asked.insert(*key);
  ahead_ever_.insert(asked.begin(), asked.end());
  ahead_now_ = asked;
  ahead_changed_ = true;
#ifndef __EMSCRIPTEN__
  // Until the worker reads the request, what it names is coming; once it has, only what it found.
  for (const PictureKey& key : asked)
    if (!held_.count(key) && !prepared_.count(key)) ahead_coming_.insert(key);
  ahead_asked_ = std::move(sprites);
  if (is_ahead_running_) return;
  is_ahead_running_ = true;
  if (ahead_worker_.valid()) ahead_worker_.wait();  // it has ended: is_ahead_running_ was false
  ahead_worker_ = std::async(std::launch::async, [this] { RunAhead(); });
#endif
}

void PicturePreloader::RunAhead() {
  AwaitFirstScene();  // what it makes is then not asked for ahead
  while (true) {
    std::vector<DrawList::Sprite> asked;
    Output output;
    int generation = 0;
    {
      std::lock_guard lock(mutex_);
      if (!ahead_asked_ || is_stopping_) {
        is_ahead_running_ = false;
        ahead_coming_.clear();
        ahead_done_.notify_all();
        return;
      }
      asked = std::move(*ahead_asked_);
      ahead_asked_.reset();
      output = {viewport_, output_width_, output_height_};
      generation = active_generation_;
    }
    Sprites sprites;
    for (const DrawList::Sprite& sprite : asked) sprites.push_back(&sprite);
    const Files files = ReadFiles(sprites);
    const std::set<PictureKey> asked_keys = KeysOf(sprites, files, output);
    {
      // What the last request made and this one does not ask for again goes.
      std::lock_guard lock(mutex_);
      for (auto it = ahead_made_.begin(); it != ahead_made_.end();) {
        if (asked_keys.count(*it)) {
          ++it;
          continue;
        }
        if (auto p = prepared_.find(*it); p != prepared_.end() && p->second.generation == generation) prepared_.erase(p);
        it = ahead_made_.erase(it);
      }
      std::erase_if(ahead_coming_, [&](const PictureKey& key) { return !asked_keys.count(key); });
    }
    // One sprite at a time, in the order asked, each ready for the renderer as soon as it is made.
    for (const DrawList::Sprite* draw : sprites) {
      std::set<PictureKey> wanted;
      std::map<PictureKey, Picture> made = MakePictures({draw}, files, output, [&](const PictureKey& key) {
        std::lock_guard lock(mutex_);
        return !is_stopping_ && !ahead_asked_ && !held_.count(key) && !prepared_.count(key);
      }, wanted);
      std::lock_guard lock(mutex_);
      for (auto& [key, picture] : made) {
        ahead_coming_.erase(key);
        // Made for a scene that has been left, or is being left: not kept.
        if (!picture.surface || held_.count(key) || generation_ != generation) continue;
        prepared_[key] = Prepared{std::move(picture), generation};
        ahead_made_.insert(key);
      }
      if (ahead_asked_ || is_stopping_) break;  // a newer request takes this one's place
      for (const PictureKey& key : wanted)
        if (!made.count(key)) ahead_coming_.erase(key);  // held or prepared already
    }
  }
}

bool PicturePreloader::IsComingAhead(const PictureKey& key) const {
  AwaitFirstScene();
  std::lock_guard lock(mutex_);
  return ahead_coming_.count(key) > 0;
}

void PicturePreloader::WaitForAhead() {
  AwaitFirstScene();
  std::unique_lock lock(mutex_);
  ahead_done_.wait(lock, [this] { return !is_ahead_running_; });
}

}  // namespace pb
