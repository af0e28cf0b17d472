#pragma once
// Resources: content found by name under the content root, the way the game names it:
//   sprites   "ui/panel", "guranite/3"      -> sprites/<name>.svg or .png
//   texts     "stage_text_7", "story/x_story1" -> text/<name>.csv|.txt, or <name>.csv|.txt|.json
//   audio     "bgm_03", "se_17"              -> audio/<name>.ogg|.wav, or audio/gen/<name>.ogg|.wav
//   scenes    "Title", "Stage7"              -> scenes/<name>.json; prefabs "stage_ui" -> prefabs/<name>.json
// Every path is looked up under the content root first, then under the generated root: what the
// build makes from content (sounds, the subset fonts), laid out the same way, e.g.
// audio/gen/bgm_00.ogg, fonts/gen/ui-ja.otf, fonts/gen/charset.txt.
//   pages     "pages/privacy.html"           -> the game's own web pages, the file of that name
// A name that is empty, absolute, contains "..", a backslash or a control character, or that would
// leave its root through a link, is simply not found. Safe to call from the loader thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace pb {

// A picture by resource name; drawn by the renderer, which loads and caches it.
struct SpriteRef {
  std::string name;
  bool IsEmpty() const { return name.empty(); }
  friend bool operator==(const SpriteRef&, const SpriteRef&) = default;
};

// A sound resolved to its file; the duration lets the silent audio backend play it in game time.
struct AudioClip {
  std::string name;
  std::filesystem::path file;
  double seconds = 0;
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// A text resource by name, with its content loaded when found.
struct TextRef {
  std::string name;
  std::optional<std::string> text;
};

class Resources {
 public:
  // The generated root defaults to the build's own (gen-content in the build folder).
  explicit Resources(std::filesystem::path content_root);
  Resources(std::filesystem::path content_root, std::filesystem::path generated_root);

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& generated_root() const { return generated_root_; }
  static std::filesystem::path DefaultGeneratedRoot();

  // The file for `name` with one of `extensions` (tried in order) under `folder` of the root, or
  // nothing. `folder` is ours (e.g. "sprites"), `name` comes from content and is checked.
  std::optional<std::filesystem::path> Find(std::string_view folder, std::string_view name,
                                            const std::vector<std::string_view>& extensions) const;

  // A file by its path relative to a root ("fonts/gen/charset.txt"), checked like a name.
  std::optional<std::filesystem::path> FindFile(std::string_view relative_path) const;

  std::optional<std::filesystem::path> FindSprite(std::string_view name) const;
  std::optional<std::string> LoadText(std::string_view name) const;
  // Nullptr when not found; the duration is read from the file's headers (0 when unreadable).
  AudioClipRef LoadAudioClip(std::string_view name) const;
  std::optional<std::filesystem::path> FindScene(std::string_view name) const;
  std::optional<std::filesystem::path> FindPrefab(std::string_view name) const;
  // A page of the game's own: a name that IsPageName accepts, found as a file under the root.
  std::optional<std::filesystem::path> FindPage(std::string_view name) const;
  // "pages/" + a safe name ending in ".html": what the settings name instead of a web address.
  static bool IsPageName(std::string_view name);

  // content/settings.json, read and parsed once, on first use (the same for every caller and
  // thread). Throws LoadError naming the file when it is missing, broken or not an object.
  const nlohmann::json& Settings() const;
  // A setting that must be a non-empty string; throws LoadError "settings.json: KEY: expected WHAT".
  std::string RequiredStringSetting(const std::string& key, const std::string& what) const;

  // A content file parsed as JSON (comments allowed); nothing when it cannot be read. Throws
  // LoadError naming `file` when it does not parse.
  std::optional<nlohmann::json> ReadJson(const std::filesystem::path& path, const std::string& file) const;

  // From now on, what lookups find, the JSON files parsed and the sounds' durations are kept for
  // the life of this object, so that a tool loading the same scenes thousands of times (the
  // solver) asks the file system once. Only for runs in which the content does not change; the
  // rules on names are the same, since only accepted answers are kept.
  void KeepLookups() const;
  // A document made from content files by `make` (which may throw; nothing is kept then). With
  // KeepLookups it is made once per `key`, otherwise every time.
  std::shared_ptr<const nlohmann::json> KeptDocument(const std::string& key,
                                                     const std::function<nlohmann::json()>& make) const;
  bool is_keeping_lookups() const { return kept_ != nullptr; }
  // With KeepLookups, an object made from content by a caller and kept under `key` for the life of
  // this object (a scene built once and copied at every load). FindKept gives null when nothing is
  // kept under `key` or lookups are not kept; Keep keeps `made` unless something already is (the
  // loader thread may have made one meanwhile) and gives what is kept, or `made` when lookups are
  // not kept. A key names one type of object.
  template <class T>
  std::shared_ptr<const T> FindKept(const std::string& key) const {
    if (!kept_) return nullptr;
    std::lock_guard lock(kept_->mutex);
    auto it = kept_->objects.find(key);
    return it == kept_->objects.end() ? nullptr : std::static_pointer_cast<const T>(it->second);
  }
  template <class T>
  std::shared_ptr<const T> Keep(const std::string& key, std::shared_ptr<const T> made) const {
    if (!kept_) return made;
    std::lock_guard lock(kept_->mutex);
    return std::static_pointer_cast<const T>(kept_->objects.emplace(key, std::move(made)).first->second);
  }

  // A table made from content (read and parsed by `make`), made once per `key` and kept for the
  // life of these resources; every caller and thread gets the same one. When `make` throws, nothing
  // is kept and the next call tries again (and throws again).
  template <class T, class Make>
  const T& Cached(const std::string& key, Make make) const {
    std::lock_guard lock(cache_mutex_);
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(key, std::make_shared<const T>(make())).first;
    return *std::static_pointer_cast<const T>(it->second);
  }

  static bool IsSafeName(std::string_view name);
  // Whether `file`, with every link in its path followed, lies inside the content root. Files
  // outside are never read, even where a link inside the content leads to them.
  bool IsInside(const std::filesystem::path& file) const;
  static std::optional<std::string> ReadFile(const std::filesystem::path& file);

 private:
  std::optional<std::filesystem::path> FindUnder(const std::filesystem::path& root, const std::string& relative) const;

  std::filesystem::path root_;
  std::filesystem::path generated_root_;
  struct Kept {
    std::mutex mutex;  // the loader thread looks up too
    std::unordered_map<std::string, std::optional<std::filesystem::path>> found;
    std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> parsed;
    std::unordered_map<std::string, AudioClipRef> clips;
    std::unordered_map<std::string, std::shared_ptr<const void>> objects;
  };
  mutable std::unique_ptr<Kept> kept_;  // set once by KeepLookups, before lookups run on other threads
  mutable std::once_flag settings_once_;
  mutable nlohmann::json settings_;
  mutable std::string settings_error_;
  mutable std::mutex cache_mutex_;
  mutable std::unordered_map<std::string, std::shared_ptr<const void>> cache_;
};

}  // namespace pb
