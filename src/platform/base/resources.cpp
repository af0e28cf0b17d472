/*
 * Turns content names into files and reads text, JSON and sound durations from them. The named
 * lookups pass their folder and extensions to Find, which checks the name and tries the content
 * root, then the generated root, through FindUnder. After KeepLookups the answers also go into the
 * maps of kept_; their mutex is held only while a map is read or written, so two threads may work
 * out the same answer and the first one stored stays. Settings goes its own way: it is read
 * straight from the content root, once, and its failure is remembered.
 */
#include "platform/base/resources.h"

#include "platform/base/json_text.h"
#include "platform/base/load_error.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pb {

namespace {
// Roots are resolved once here because FindUnder and IsInside compare them, piece by piece, with
// fully resolved file paths; a root still holding a link or ".." would not match its own files. On
// an error the folder is used as given.
std::filesystem::path Canonical(const std::filesystem::path& folder) {
  std::error_code ec;
  auto real = std::filesystem::weakly_canonical(folder, ec);
  return ec ? folder : real;
}
}  // namespace

Resources::Resources(std::filesystem::path content_root) : Resources(std::move(content_root), DefaultGeneratedRoot()) {}

Resources::Resources(std::filesystem::path content_root, std::filesystem::path generated_root)
    : root_(Canonical(content_root)), generated_root_(Canonical(generated_root)) {}

std::filesystem::path Resources::DefaultGeneratedRoot() {
#ifdef PB_DEFAULT_GENERATED_DIR
  return PB_DEFAULT_GENERATED_DIR;
#else
  return {};
#endif
}

bool Resources::IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, thus below
  // 0x20, and names in other scripts would be refused.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':') return false;
  size_t start = 0;
  // Walks the segments between slashes. For "story/x" (7 characters) start goes 0, 6, 8 and the
  // loop ends; "a//b" yields an empty segment at 2 and is refused.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view segment = name.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> Resources::FindUnder(const std::filesystem::path& root,
                                                          const std::string& relative) const {
  // Joined to an empty root, the name would be looked up relative to the working directory.
  if (root.empty()) return std::nullopt;
  std::filesystem::path candidate = root / relative;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(candidate, ec)) return std::nullopt;
  // A link inside a root may not lead outside it.
  auto real = std::filesystem::weakly_canonical(candidate, ec);
  if (ec) return std::nullopt;
  auto rel = real.lexically_relative(root);
  // The relative path starts with ".." when the resolved file lies outside the root, and is empty
  // when the two paths cannot be related.
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  return candidate;
}

void Resources::KeepLookups() const {
  if (!kept_) kept_ = std::make_unique<Kept>();
}

std::optional<std::filesystem::path> Resources::Find(std::string_view folder, std::string_view name,
                                                     const std::vector<std::string_view>& extensions) const {
  if (!IsSafeName(name)) return std::nullopt;
  const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
  std::string key;
  if (kept_) {
    key = prefix + std::string(name);
    // Extensions and their order are part of the key, since the same name may give another file
    // with others. The zero byte cannot occur in an accepted name, so it separates the parts
    // unambiguously.
    for (auto ext : extensions) key += '\0' + std::string(ext);
    std::lock_guard lock(kept_->mutex);
    if (auto it = kept_->found.find(key); it != kept_->found.end()) return it->second;
  }
  std::optional<std::filesystem::path> found;
  // The root outranks the extension: a .png under the content root wins over an .svg under the
  // generated one.
  for (const auto* root : {&root_, &generated_root_})
    for (auto ext : extensions)
      if (!found) found = FindUnder(*root, prefix + std::string(name) + std::string(ext));
  if (kept_) {
    std::lock_guard lock(kept_->mutex);
    // A failed lookup is kept too, as nullopt, so a file added later stays unfound.
    kept_->found.emplace(std::move(key), found);
  }
  return found;
}

std::shared_ptr<const nlohmann::json> Resources::KeptDocument(const std::string& key,
                                                             const std::function<nlohmann::json()>& make) const {
  if (!kept_) return std::make_shared<const nlohmann::json>(make());
  {
    std::lock_guard lock(kept_->mutex);
    if (auto it = kept_->parsed.find(key); it != kept_->parsed.end()) return it->second;
  }
  auto doc = std::make_shared<const nlohmann::json>(make());  // not under the lock: make looks up too
  std::lock_guard lock(kept_->mutex);
  // If another thread stored the key meanwhile, emplace changes nothing and its document is
  // returned, so callers share one object.
  return kept_->parsed.emplace(key, doc).first->second;
}

std::optional<nlohmann::json> Resources::ReadJson(const std::filesystem::path& path, const std::string& file) const {
  if (kept_) {
    std::lock_guard lock(kept_->mutex);
    // Hands out a copy, so the caller may change its document without touching the kept one.
    if (auto it = kept_->parsed.find(path.string()); it != kept_->parsed.end()) return *it->second;
  }
  auto text = ReadFile(path);
  if (!text) return std::nullopt;
  nlohmann::json doc = ParseJsonText(*text, file);
  if (kept_) {
    std::lock_guard lock(kept_->mutex);
    kept_->parsed.emplace(path.string(), std::make_shared<const nlohmann::json>(doc));
  }
  return doc;
}

std::optional<std::filesystem::path> Resources::FindFile(std::string_view relative_path) const {
  return Find("", relative_path, {""});
}

// Accepts either root. The file need not exist, since weakly_canonical resolves only the part that
// does.
bool Resources::IsInside(const std::filesystem::path& file) const {
  std::error_code ec;
  auto real = std::filesystem::weakly_canonical(file, ec);
  if (ec) return false;
  for (const auto* root : {&root_, &generated_root_}) {
    if (root->empty()) continue;
    auto rel = real.lexically_relative(*root);
    if (!rel.empty() && *rel.begin() != "..") return true;
  }
  return false;
}

bool Resources::IsPageName(std::string_view name) {
  // "pages/" and ".html" take 11 characters, so the length test demands at least one between them.
  return name.starts_with("pages/") && name.ends_with(".html") && name.size() > 11 && IsSafeName(name);
}

std::optional<std::filesystem::path> Resources::FindPage(std::string_view name) const {
  if (!IsPageName(name)) return std::nullopt;
  return Find("", name, {""});
}

std::optional<std::filesystem::path> Resources::FindSprite(std::string_view name) const {
  return Find("sprites", name, {".svg", ".png"});
}

std::optional<std::string> Resources::ReadFile(const std::filesystem::path& file) {
  // A folder opens as a stream that reads as empty: it is no file to read.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // An empty file sets the fail bit on `text`, not on `in`, so it gives an empty string rather
  // than nullopt.
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

std::optional<std::string> Resources::LoadText(std::string_view name) const {
  auto file = Find("text", name, {".csv", ".txt"});
  // Reached only when neither root has the name under text/; .json is accepted only here.
  if (!file) file = Find("", name, {".csv", ".txt", ".json"});
  if (!file) return std::nullopt;
  return ReadFile(*file);
}

namespace {
// Duration of an Ogg Vorbis file: the last page's granule position (samples per channel) over the
// sample rate of the identification header; 0 when either cannot be read.
double OggSeconds(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(58, '\0');
  // Page header (27 bytes), one lacing byte, then "\x01vorbis", version (4), channels (1), rate (4).
  if (!in.read(head.data(), 58) || head.compare(0, 4, "OggS") != 0 || head.compare(28, 7, "\x01vorbis") != 0) return 0;
  uint32_t rate = 0;
  // The rate sits at 28 + 7 + 4 + 1 = 40, stored little-endian and copied as it lies.
  std::memcpy(&rate, head.data() + 40, 4);
  if (rate == 0) return 0;
  // The last page starts within its maximum size (27 + 255 + 255 * 255 bytes) of the end.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  const std::streamoff tail_size = std::min<std::streamoff>(size, 27 + 255 + 255 * 255);
  std::string tail(static_cast<size_t>(tail_size), '\0');
  in.seekg(size - tail_size);
  if (!in.read(tail.data(), tail_size)) return 0;
  // Searches backwards for a page with a usable position; at 0 it stops, as at - 1 would wrap
  // round. A position of 441000 at 44100 Hz gives 10 seconds.
  for (size_t at = tail.rfind("OggS"); at != std::string::npos; at = at ? tail.rfind("OggS", at - 1) : std::string::npos) {
    // The position occupies bytes 6 to 13 of the page header; a match too close to the end does
    // not hold it whole.
    if (at + 14 > tail.size()) continue;
    int64_t granule = 0;
    std::memcpy(&granule, tail.data() + at + 6, 8);
    if (granule > 0) return static_cast<double>(granule) / rate;
  }
  return 0;
}

// Duration of a PCM WAV file from its header, 0 when it cannot be read.
double WavSeconds(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char riff[12];
  if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return 0;
  uint32_t byte_rate = 0;
  while (in) {
    char id[4];
    uint32_t size = 0;
    if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) return 0;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      char fmt[16];
      if (size < 16 || !in.read(fmt, 16)) return 0;
      std::memcpy(&byte_rate, fmt + 8, 4);
      // Skips the rest of the chunk plus the pad byte that follows an odd size: 18 leaves 2 to
      // skip.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(id, "data", 4) == 0) {
      // Needs "fmt " to have come first, otherwise the rate is still 0 and so is the result.
      // 176400 bytes at 88200 per second last 2 seconds.
      return byte_rate ? static_cast<double>(size) / byte_rate : 0;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return 0;
}
}  // namespace

AudioClipRef Resources::LoadAudioClip(std::string_view name) const {
  if (kept_) {
    std::lock_guard lock(kept_->mutex);
    if (auto it = kept_->clips.find(std::string(name)); it != kept_->clips.end()) return it->second;
  }
  auto file = Find("audio", name, {".ogg", ".wav"});
  if (!file) file = Find("audio/gen", name, {".ogg", ".wav"});
  AudioClipRef found;
  if (file) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    clip->file = *file;
    clip->seconds = file->extension() == ".wav" ? WavSeconds(*file) : OggSeconds(*file);
    found = std::move(clip);
  }
  if (kept_) {
    std::lock_guard lock(kept_->mutex);
    // A null clip is kept as well, so an unknown name is searched for once.
    kept_->clips.emplace(std::string(name), found);
  }
  return found;
}

const nlohmann::json& Resources::Settings() const {
  // Failures are stored, not thrown, inside the call: an exception leaving call_once would leave
  // the flag unset and the file would be read again. Afterwards settings_ is only read, so no lock
  // is needed.
  std::call_once(settings_once_, [this] {
    auto text = ReadFile(root_ / "settings.json");
    if (!text) {
      settings_error_ = "settings.json: cannot be read (is the content folder right?)";
      return;
    }
    try {
      settings_ = ParseJsonText(*text, "settings.json");
      if (!settings_.is_object()) settings_error_ = "settings.json: expected an object of settings";
    } catch (const LoadError& e) {
      settings_error_ = e.what();
    }
  });
  if (!settings_error_.empty()) throw LoadError(settings_error_);
  return settings_;
}

std::string Resources::RequiredStringSetting(const std::string& key, const std::string& what) const {
  const nlohmann::json& settings = Settings();
  auto it = settings.find(key);
  // The type is tested before get, which throws the JSON library's own error on a non-string.
  if (it == settings.end() || !it->is_string() || it->get<std::string>().empty())
    throw LoadError("settings.json: " + key + ": expected " + what);
  return it->get<std::string>();
}

std::optional<std::filesystem::path> Resources::FindScene(std::string_view name) const {
  return Find("scenes", name, {".json"});
}

std::optional<std::filesystem::path> Resources::FindPrefab(std::string_view name) const {
  return Find("prefabs", name, {".json"});
}

}  // namespace pb
