/*
 * Turns names used by the content into files under one root folder, and reads some of them. Find
 * does the shared work: it checks the name, tries the extensions in the order given and refuses a
 * file whose real path leaves the root; the finders and loaders differ in folder and extensions. A
 * name that leads to no file gives an empty result, while settings.json is parsed once, on first
 * use, and a failure there is thrown as a LoadError.
 */
#include "platform/engine/resources.h"

#include "platform/engine/scene_builder.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pb {

// The root has its links resolved here because Find compares resolved paths against it; if that
// fails, the path is kept as given.
Resources::Resources(std::filesystem::path content_root) {
  std::error_code ec;
  root_ = std::filesystem::weakly_canonical(content_root, ec);
  if (ec) root_ = content_root;
}

// Names are relative paths with '/' between segments. "a//b" fails on its empty middle segment and
// "a/../b" on the "..", while "a/b" passes.
bool Resources::IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view segment = name.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> Resources::Find(std::string_view folder, std::string_view name,
                                                     const std::vector<std::string_view>& extensions) const {
  if (!IsSafeName(name)) return std::nullopt;
  std::filesystem::path base = folder.empty() ? root_ : root_ / std::string(folder);
  // The first extension that yields a file wins, so a sprite with both files comes back as the
  // .svg.
  for (auto ext : extensions) {
    std::filesystem::path candidate = base / (std::string(name) + std::string(ext));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(candidate, ec)) continue;
    // A link inside the content may not lead outside it.
    auto real = std::filesystem::weakly_canonical(candidate, ec);
    if (ec) continue;
    // With the root /c, a link that resolves to /d/x.png gives "../d/x.png", whose first part is
    // "..", so it is passed over.
    auto rel = real.lexically_relative(root_);
    if (rel.empty() || *rel.begin() == "..") continue;
    return candidate;
  }
  return std::nullopt;
}

bool Resources::IsPageName(std::string_view name) {
  // The prefix and suffix take 6 + 5 = 11 characters, so the size test refuses "pages/.html", a
  // page without a name of its own.
  return name.starts_with("pages/") && name.ends_with(".html") && name.size() > 11 && IsSafeName(name);
}

std::optional<std::filesystem::path> Resources::FindPage(std::string_view name) const {
  if (!IsPageName(name)) return std::nullopt;
  // A page name already holds its folder and extension, hence the empty ones here.
  return Find("", name, {""});
}

std::optional<std::filesystem::path> Resources::FindSprite(std::string_view name) const {
  return Find("sprites", name, {".svg", ".png"});
}

std::optional<std::string> Resources::ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

std::optional<std::string> Resources::LoadText(std::string_view name) const {
  auto file = Find("text", name, {".csv", ".txt"});
  if (!file) file = Find("", name, {".csv", ".txt", ".json"});
  if (!file) return std::nullopt;
  return ReadFile(*file);
}

namespace {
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
      // Chunks are padded to an even length. A "fmt " chunk of 18 bytes has 2 left after the 16
      // read; one of 17 has 1 left and 1 of padding.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(id, "data", 4) == 0) {
      // Length over bytes per second: 352800 bytes at 176400 a second give 2. If no "fmt " chunk
      // came before, the rate is still 0 and so is the result.
      return byte_rate ? static_cast<double>(size) / byte_rate : 0;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return 0;
}
}  // namespace

AudioClipRef Resources::LoadAudioClip(std::string_view name) const {
  auto file = Find("audio", name, {".wav", ".ogg"});
  if (!file) file = Find("audio/gen", name, {".wav", ".ogg"});
  if (!file) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::string(name);
  clip->file = *file;
  // An .ogg clip gets 0 seconds, the same as a .wav whose header cannot be read.
  clip->seconds = file->extension() == ".wav" ? WavSeconds(*file) : 0;
  return clip;
}

const nlohmann::json& Resources::Settings() const {
  // The error is stored rather than thrown inside the lambda, because call_once would run it again
  // after an exception. This way a failure is kept like a success, and later calls throw the same
  // message.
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
