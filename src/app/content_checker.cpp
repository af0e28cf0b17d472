#include "app/content_checker.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "app/script_runner.h"
#include "platform/engine/scene_builder.h"
#include "stage/stage_text_reader.h"
#include "story/story_script_reader.h"

namespace pb {

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& dir, const std::set<std::string>& extensions) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  for (auto& entry : fs::recursive_directory_iterator(dir, ec))
    if (entry.is_regular_file() && extensions.count(entry.path().extension().string())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Relative(const fs::path& file, const fs::path& root) { return fs::relative(file, root).generic_string(); }

// Code points of UTF-8 text (invalid bytes are skipped).
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
      ++i;
      continue;
    }
    char32_t cp = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    out.push_back(cp);
    i += length;
  }
  return out;
}

void CheckFont(const fs::path& root, CheckReport& report) {
  fs::path charset_file = root / "fonts" / "gen" / "charset.txt";
  std::ifstream in(charset_file);
  if (!in) {
    report.problems.push_back("fonts/gen/charset.txt: missing (the build makes it; run the build first)");
    return;
  }
  std::set<char32_t> charset;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("U+", 0) != 0) continue;
    charset.insert(static_cast<char32_t>(std::stoul(line.substr(2, line.find('\t') - 2), nullptr, 16)));
  }
  for (const auto& file : FilesIn(root, {".json", ".csv", ".txt"})) {
    std::string rel = Relative(file, root);
    if (rel.rfind("fonts/", 0) == 0 || rel.rfind("audio/", 0) == 0 || rel.rfind("walkthroughs/", 0) == 0) continue;
    auto text = Resources::ReadFile(file);
    if (!text) continue;
    std::set<char32_t> missing;
    for (char32_t cp : CodePoints(*text))
      if (cp >= 0x20 && cp != 0xFEFF && !charset.count(cp)) missing.insert(cp);
    if (missing.empty()) continue;
    std::string list;
    for (char32_t cp : missing) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X ", static_cast<unsigned>(cp));
      list += hex;
    }
    report.problems.push_back(rel + ": characters missing from the game's font: " + list);
  }
}

}  // namespace

CheckReport CheckContent(const fs::path& root, const TypeRegistry& registry) {
  CheckReport report;
  Resources resources(root);
  SceneBuilder builder(registry, resources);

  for (const auto& file : FilesIn(root / "scenes", {".json"})) {
    ++report.scenes;
    BuildResult built = builder.BuildScene(file.stem().string());
    if (!built.scene) report.problems.push_back(built.error);
    for (const auto& w : built.warnings) report.problems.push_back("scenes/" + file.filename().string() + ": " + w);
  }
  for (const auto& file : FilesIn(root / "prefabs", {".json"})) {
    ++report.prefabs;
    std::string name = Relative(file, root / "prefabs");
    name = name.substr(0, name.size() - 5);
    BuildResult built = builder.BuildFromText("prefab check", "{\"objects\": [{\"prefab\": \"" + name + "\"}]}", "prefabs/" + name + ".json");
    if (!built.scene) report.problems.push_back(built.error);
  }
  for (const auto& file : FilesIn(root / "text", {".csv", ".txt"})) {
    ++report.tables;
    std::string rel = Relative(file, root);
    auto text = Resources::ReadFile(file);
    if (!text) continue;
    // Line by line, so that a short row is reported with its line number. Blank lines are allowed.
    size_t line_number = 0, start = 0;
    while (start <= text->size()) {
      size_t end = text->find_first_of("\r\n", start);
      if (end == std::string::npos) end = text->size();
      ++line_number;
      std::string line = text->substr(start, end - start);
      if (!line.empty()) {
        auto rows = ReadStageTextRows(line);
        if (!rows.empty() && rows[0].size() < 3)
          report.problems.push_back(rel + ": line " + std::to_string(line_number) + ": a row needs three fields (Japanese, Chinese, English), this one has " + std::to_string(rows[0].size()));
      }
      if (end == text->size()) break;
      start = end + ((*text)[end] == '\r' && end + 1 < text->size() && (*text)[end + 1] == '\n' ? 2 : 1);
    }
  }
  for (const auto& file : FilesIn(root / "story", {".csv", ".txt"})) {
    ++report.stories;
    auto text = Resources::ReadFile(file);
    if (!text) continue;
    auto result = StoryDataFromRows(ReadStoryRows(*text));
    if (auto* error = std::get_if<StoryRowError>(&result))
      report.problems.push_back(Relative(file, root) + ": row " + std::to_string(error->row) + ", column " +
                                std::to_string(error->column) + ": " + error->message);
  }
  for (const auto& file : FilesIn(root / "walkthroughs", {".json"})) {
    ++report.scripts;
    Script script;
    if (auto error = ReadScript(file.string(), script); !error.empty()) report.problems.push_back(error);
  }
  auto settings = Resources::ReadFile(root / "settings.json");
  if (!settings) report.problems.push_back("settings.json: missing");
  else try {
      ParseJsonText(*settings, "settings.json");
    } catch (const LoadError& e) {
      report.problems.push_back(e.what());
    }
  CheckFont(root, report);
  return report;
}

}  // namespace pb
