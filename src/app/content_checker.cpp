/*
 * Reads the content folder through the game's own loaders and gathers what is wrong as lines of
 * text in one CheckReport, going on after a fault so that a single run lists many. CheckContent
 * runs the passes in turn: links, scenes, translations, prefabs, text tables, speakers, stories,
 * walkthroughs, references, settings and font. The report is handed to each pass by reference, and
 * the passes add to it. Some results feed later passes: the sound manager's clip counts bound the
 * sound numbers in references, and the speaker table serves the story check. Passes that read a
 * JSON file again stay silent when it can't be read, since building the scenes and prefabs comes
 * first.
 */
#include "app/content_checker.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "app/game_settings.h"
#include "app/script_runner.h"
#include "platform/device/system_web_page_opener.h"
#include "platform/engine/table_text.h"
#include "platform/engine/scene_builder.h"
#include "services/speaker_table.h"
#include "stage/message_controller.h"
#include "stage/stage_medals.h"
#include "stage/stage_text_reader.h"
#include "story/story_script_reader.h"

namespace pb {

namespace {

namespace fs = std::filesystem;

// The content files under `dir` that the game itself could read: a link leading outside the
// content root is left out, as the game's resources leave it (the check reports it once).
std::vector<fs::path> FilesIn(const fs::path& root, const fs::path& dir, const std::set<std::string>& extensions) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A folder that does not exist gives an empty list and no problem, so a content root may lack
  // any of them.
  if (!fs::is_directory(dir, ec)) return files;
  const Resources resources(root);
  for (auto& entry : fs::recursive_directory_iterator(dir, ec))
    if (entry.is_regular_file() && extensions.count(entry.path().extension().string()) && resources.IsInside(entry.path()))
      files.push_back(entry.path());
  // Directory order differs between systems; sorting gives the report the same order everywhere.
  std::sort(files.begin(), files.end());
  return files;
}

// generic_string writes forward slashes on every platform, which the tests for a leading "fonts/"
// rely on.
std::string Relative(const fs::path& file, const fs::path& root) { return fs::relative(file, root).generic_string(); }

// Code points of UTF-8 text (invalid bytes are skipped).
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    // The lead byte's high bits tell the length: 110 for two bytes, 1110 for three, 11110 for
    // four. A continuation byte in lead position, or any other pattern, gives 0.
    int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Also catches a character cut off by the end of the text, before the loop below could read
    // past it. Only one byte is skipped, so decoding picks up again at the next good lead byte.
    if (length == 0 || i + length > text.size()) {
      ++i;
      continue;
    }
    // The shift leaves just the lead byte's own bits: a mask of 0x1F for two bytes, 0x0F for
    // three, 0x07 for four. For E3 81 82 that gives 3, then 0xC1, then 0x3042.
    char32_t cp = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    out.push_back(cp);
    i += length;
  }
  return out;
}

void CheckFont(const fs::path& root, const Resources& resources, CheckReport& report) {
  const auto charset_file = resources.FindFile("fonts/gen/charset.txt");
  std::ifstream in;
  if (charset_file) in.open(*charset_file);
  if (!in) {
    report.problems.push_back("fonts/gen/charset.txt: missing (the build makes it; run the build first)");
    return;
  }
  std::set<char32_t> charset;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("U+", 0) != 0) continue;
    // The code runs from after "U+" to the tab: in "U+3042" and a tab, the tab is at 6, so four
    // digits are read as hexadecimal. With no tab the count is huge and substr takes the rest of
    // the line.
    charset.insert(static_cast<char32_t>(std::stoul(line.substr(2, line.find('\t') - 2), nullptr, 16)));
  }
  for (const auto& file : FilesIn(root, root, {".json", ".csv", ".txt"})) {
    std::string rel = Relative(file, root);
    // These folders are left out by the start of their path. The other files are scanned as raw
    // text, so JSON keys and # lines of a table need their characters in the font too.
    if (rel.rfind("fonts/", 0) == 0 || rel.rfind("audio/", 0) == 0 || rel.rfind("walkthroughs/", 0) == 0) continue;
    auto text = Resources::ReadFile(file);
    if (!text) continue;
    // A set, so that a character used many times in a file is listed once, in code order.
    std::set<char32_t> missing;
    for (char32_t cp : CodePoints(*text))
      if (cp >= 0x20 && cp != 0xFEFF && !charset.count(cp)) missing.insert(cp);
    if (missing.empty()) continue;
    std::string list;
    for (char32_t cp : missing) {
      // The longest entry, such as "U+10FFFF " with its blank, is nine characters and the closing
      // zero.
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X ", static_cast<unsigned>(cp));
      list += hex;
    }
    report.problems.push_back(rel + ": characters missing from the game's font: " + list);
  }
}

// Characters that exist only in Simplified Chinese; the game's Chinese is Traditional.
const std::u32string kSimplifiedOnly =
    U"这说们个来时为会对过还没门问间开关见长东车马鸟书买卖钱电话语让给从进远边头张样现点热爱学实觉应该听脸风飞师备写处两气钥钟锁灯单钓伞鱼龙纸绳线红绿蓝颜图乐号报场声传办岁虽总战钢铁银铜镜药厅厨楼桥脚脑认识读谁请谢调转轮轻较运连选锅饭饮馆鸡鸭猫龟无华画贵员园圆团围国块坏奖妈宝寻专业举义亲仅众优伤儿兴养决况冻净凉减击则刚创剑剧务动劳势区医卫却压县参双变叶吗吓响圣坚墙壮壳够夺奋妇宁审宠钻窝烧烛炉盐虾虫蜡袜装裤贝赛赶迹踪辆邻酱钉针铃铅键链闪闭阁队阳阴际杂难静韩页项顺须预领频题愿类显饼饿馒驾验惊闹鲜鲸鸽鹅鹰麦黄齐齿";

// One character is enough: hiragana or katakana (3040 to 30FF) or a common ideograph (4E00 to
// 9FFF). Ideographs are shared, so a text in Chinese alone counts as well; Latin letters and
// digits do not.
bool IsJapaneseText(const std::string& text) {
  for (char32_t cp : CodePoints(text))
    if ((cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x4E00 && cp <= 0x9FFF)) return true;
  return false;
}

// Every text a stage's components may show: the strings that hold Japanese, apart from the fields
// whose registry description says they name something (a speaker, a scene, a resource).
bool NamesSomething(const FieldShape& shape) {
  return shape.kind == ValueKind::kSpeaker || shape.kind == ValueKind::kSceneName || shape.kind == ValueKind::kResource;
}

// Walks the JSON at any depth and adds pairs of place and text to out, with places such as
// /objects[0]/components[1]/text. component is the type whose fields the node holds, or null when
// the node is not known to be a component; only with it can fields that name something be told
// from texts to show.
void CollectStageTexts(const nlohmann::json& node, const std::string& where, const TypeRegistry& registry,
                       std::vector<std::pair<std::string, std::string>>& out, const TypeDescriptor* component = nullptr) {
  if (node.is_object()) {
    // A component ({"type": "EventView", ...}) or a prefab override's fields ({"EventView": {...}}).
    if (!component && node.contains("type") && node["type"].is_string()) component = registry.Find(node["type"].get<std::string>());
    for (auto& [key, value] : node.items()) {
      // The type's own name is no text to show. Without a known component a key called type is
      // treated like any other.
      if (key == "type" && component) continue;
      const FieldEntry<Component>* field = component ? component->FindField(key) : nullptr;
      // Has to come before the value is looked at: a speaker's name is often Japanese, yet it is a
      // key and needs no translation row.
      if (field && NamesSomething(field->shape)) continue;
      std::string here = where + "/" + key;
      if (value.is_string()) {
        if (IsJapaneseText(value.get<std::string>())) out.emplace_back(here, value.get<std::string>());
      } else if (field) {
        // What lies inside a field is not itself that component, so its keys must not be looked up
        // among the component's fields; hence the null.
        CollectStageTexts(value, here, registry, out, nullptr);
      } else {
        // In {"Image": {"sprite": ...}} the key is the type, so its descriptor goes down with the
        // value. Inside a component this is not tried, as a key there that happens to match a type
        // name is no override.
        const TypeDescriptor* overridden = value.is_object() && !component ? registry.Find(key) : nullptr;
        CollectStageTexts(value, here, registry, out, overridden);
      }
    }
  } else if (node.is_array()) {
    // Strings in a list are tested here, because the call below does nothing for a node that is
    // neither object nor array.
    for (size_t i = 0; i < node.size(); ++i) {
      if (node[i].is_string()) {
        if (IsJapaneseText(node[i].get<std::string>())) out.emplace_back(where + "[" + std::to_string(i) + "]", node[i].get<std::string>());
      } else {
        CollectStageTexts(node[i], where + "[" + std::to_string(i) + "]", registry, out);
      }
    }
  }
}

using Rows = std::vector<std::vector<std::string>>;

// A content file's JSON, or nothing when it is missing or broken (the scene check reports that).
std::optional<nlohmann::json> ReadContentJson(const fs::path& root, const std::string& file) {
  // A file reached through a link that leads outside the root counts as missing.
  if (!Resources(root).IsInside(root / file)) return std::nullopt;
  auto text = Resources::ReadFile(root / file);
  if (!text) return std::nullopt;
  try {
    return ParseJsonText(*text, file);
  } catch (const LoadError&) {
    return std::nullopt;
  }
}

Rows TableRows(const fs::path& root, const std::string& name) {
  const fs::path file = root / "text" / (name + ".csv");
  // A missing table gives no rows, so the texts that depend on it are then reported as
  // untranslated one by one.
  if (!Resources(root).IsInside(file)) return Rows{};
  auto text = Resources::ReadFile(file);
  return text ? ReadStageTextRows(*text) : Rows{};
}

// Matches each text with the first column, character for character: a blank or a line break that
// differs is enough to leave it without a row. The first match decides, and a later row with the
// same Japanese is not looked at.
void CheckRowsFor(const std::string& file, const std::vector<std::pair<std::string, std::string>>& texts, const Rows& rows,
                  CheckReport& report) {
  for (const auto& [where, japanese] : texts) {
    const std::vector<std::string>* row = nullptr;
    for (const auto& r : rows)
      if (r.size() >= 3 && r[0] == japanese) {
        row = &r;
        break;
      }
    // Rows with fewer than three fields were passed over in the search, so columns 1 and 2 exist
    // on any row found.
    if (!row) report.problems.push_back(file + ": " + where + ": no translation row for \"" + japanese + "\"");
    else if ((*row)[1].empty() || (*row)[2].empty())
      report.problems.push_back(file + ": " + where + ": the row for \"" + japanese + "\" lacks its Chinese or English text");
  }
}

void CheckTranslations(const fs::path& root, const TypeRegistry& registry, const std::string& file, const Rows& rows,
                       CheckReport& report) {
  auto parsed = ReadContentJson(root, file);
  if (!parsed) return;
  std::vector<std::pair<std::string, std::string>> texts;
  CollectStageTexts(*parsed, "", registry, texts);
  CheckRowsFor(file, texts, rows, report);
}

// The Japanese texts configured on every component of type `type` in `file` have their rows.
void CheckComponentTranslations(const fs::path& root, const TypeRegistry& registry, const std::string& file,
                                const std::string& type, const Rows& rows, CheckReport& report) {
  auto parsed = ReadContentJson(root, file);
  if (!parsed) return;
  std::vector<std::pair<std::string, std::string>> texts;
  // A std::function, because the lambda has to call itself. It looks through objects and lists at
  // any depth, and the places it reports start at the component's type, not at the top of the
  // file.
  std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& j) {
    if (j.is_object() && j.value("type", "") == type) CollectStageTexts(j, "/" + type, registry, texts);
    if (j.is_object() || j.is_array())
      for (const auto& item : j) find(item);
  };
  find(*parsed);
  CheckRowsFor(file, texts, rows, report);
}

// The medal result panel's table has both rows the stage shows, each translated, and the result
// row says where the number goes in every language.
void CheckMedalTexts(const Rows& rows, CheckReport& report) {
  const std::string file = std::string("text/") + StageMedals::kTextTable + ".csv";
  CheckRowsFor(file, {{"the result", StageMedals::kResultText}, {"the doubling offer", StageMedals::kDoublingOfferText}},
               rows, report);
  // Column 0 is the key and equals the constant itself, so only the two translations are searched
  // for the mark.
  for (const auto& row : rows) {
    if (row.size() < 3 || row[0] != StageMedals::kResultText) continue;
    for (size_t column = 1; column < 3; ++column)
      if (row[column].find(StageMedals::kCountMark) == std::string::npos)
        report.problems.push_back(file + ": the result's " + (column == 1 ? "Chinese" : "English") + " text \"" + row[column] +
                                  "\" lacks " + std::string(StageMedals::kCountMark) + ", the number of medals");
  }
}

// Stops at the first such character, so a text gives one problem however many it holds.
void CheckTraditional(const std::string& file, size_t line, const std::string& chinese, CheckReport& report) {
  for (char32_t cp : CodePoints(chinese))
    if (kSimplifiedOnly.find(cp) != std::u32string::npos) {
      report.problems.push_back(file + ": line " + std::to_string(line) + ": Simplified character in the Chinese text: \"" + chinese + "\"");
      return;
    }
}

// Story scripts beyond their rows: jump and choice targets exist, choice blocks hold at most four
// and are followed by a row, speakers are in the speaker table, the Chinese is Traditional.
void CheckStory(const std::string& file, const std::vector<StoryData>& rows, const SpeakerTable* speakers, CheckReport& report) {
  // All ids are gathered before any row is checked, since a jump may lead forward to a later row.
  std::set<int32_t> ids;
  for (const auto& r : rows) ids.insert(r.id);
  // Length of the run of selection rows that ends at the present row; another command sets it back
  // to 0.
  int block = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const StoryData& r = rows[i];
    std::string where = file + ": row id " + std::to_string(r.id);
    if (r.command == "jump" || r.command == "selection") {
      // An argument that does not read as a number is passed over here; only a number that no row
      // has is reported.
      auto target = ParseStoryNumber(r.arg0);
      if (target && !ids.count(*target)) report.problems.push_back(where + ": " + r.command + " to id " + r.arg0 + ", which no row has");
    }
    if (r.command == "selection") {
      // Tested for exactly 5, not for more than 4, so that a block of seven choices is reported
      // once and not three times.
      if (++block == 5) report.problems.push_back(where + ": a choice block holds at most four choices");
      if (i + 1 == rows.size()) report.problems.push_back(where + ": a choice block must be followed by a row");
    } else {
      block = 0;
    }
    // Several speakers in one field ("A、B") are allowed: they share the default voice.
    bool is_several = r.arg1.find("\xE3\x83\xBB") != std::string::npos || r.arg1.find("\xE3\x80\x81") != std::string::npos;
    // speakers is null when the table could not be read. That fault is already in the report, and
    // checking on would add one for every named row.
    if (speakers && !r.arg1.empty() && !is_several && !speakers->FindStorySpeaker(r.arg1))
      report.problems.push_back(where + ": speaker \"" + r.arg1 + "\" is not in the speaker table");
    // Text and name are joined, so a row with such characters in both is reported once.
    CheckTraditional(file, i + 1, r.text_ch + r.name_ch, report);
  }
}

// Size of the list called field on a SoundManager in the services prefab, or 0 when there is none.
// With 0, any sound number from 0 up is later reported as not in the list.
int ClipCount(const fs::path& root, const char* field) {
  auto services = ReadContentJson(root, "prefabs/services.json");
  if (!services) return 0;
  std::function<int(const nlohmann::json&)> find = [&](const nlohmann::json& j) -> int {
    if (j.is_object()) {
      if (j.value("type", "") == "SoundManager" && j.contains(field) && j[field].is_array()) return static_cast<int>(j[field].size());
      // 0 stands for not found, so an empty list does not end the search either.
      for (auto& [k, v] : j.items()) if (int n = find(v)) return n;
    } else if (j.is_array()) {
      for (auto& v : j) if (int n = find(v)) return n;
    }
    return 0;
  };
  return find(*services);
}

// References from component fields and button arguments into other content, found by the value
// kinds of the registry's descriptions: sound numbers are in the sound manager's lists, speakers
// have their portrait, scenes exist.
class ReferenceCheck {
 public:
  // Made for one document and used at once: it keeps references to the resources, the registry and
  // the report, which have to outlive it, while the file name that opens each problem is its own
  // copy.
  ReferenceCheck(const Resources& resources, const TypeRegistry& registry, int bgm_count, int se_count, std::string file,
                 CheckReport& report)
      : resources_(resources), registry_(registry), bgm_count_(bgm_count), se_count_(se_count), file_(std::move(file)), report_(report) {}

  // A scene's or prefab's document: its objects, their components, children and prefab overrides.
  void Document(const nlohmann::json& doc) {
    if (doc.is_object() && doc.contains("objects")) Objects(doc["objects"], "");
    else Object(doc, "");  // a prefab is one object
  }

  // A value described by `shape` (a data file's whole document, for the shape of its record).
  void Value(const nlohmann::json& value, const FieldShape& shape, const std::string& where) {
    // Comes before the test for kPlain: the callers that pass a whole document give it a record
    // shape whose kind is kPlain, and the other order would skip everything in it.
    if (shape.record) {
      // A list of records has the same shape as one record, so each entry goes back in with its
      // index added to the place.
      if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) Value(value[i], shape, where + "[" + std::to_string(i) + "]");
      } else if (value.is_object()) {
        // Goes by the keys present in the file: a key the record does not describe is ignored, and
        // a described one that is absent is no fault here.
        for (const auto& [key, inner] : value.items())
          for (const auto& [name, inner_shape] : *shape.record())
            if (name == key) Value(inner, *inner_shape, where.empty() ? key : where + "." + key);
      }
      return;
    }
    if (shape.kind == ValueKind::kPlain) return;
    if (shape.kind == ValueKind::kClickBindings) {
      if (value.is_array())
        for (size_t i = 0; i < value.size(); ++i) Binding(value[i], where + "[" + std::to_string(i) + "]");
      return;
    }
    // A field may hold one reference or a list of them; the kind applies to each entry.
    if (value.is_array()) {
      for (size_t i = 0; i < value.size(); ++i) Reference(value[i], shape.kind, where + "[" + std::to_string(i) + "]");
    } else {
      Reference(value, shape.kind, where);
    }
  }

 private:
  // Calls Object for each entry, and Object comes back here for its children, so the whole tree is
  // walked.
  void Objects(const nlohmann::json& list, const std::string& parent) {
    if (!list.is_array()) return;
    for (size_t i = 0; i < list.size(); ++i) Object(list[i], parent);
  }

  void Object(const nlohmann::json& object, const std::string& parent) {
    if (!object.is_object()) return;
    // The name is only for the messages. An object without one goes by its prefab, and failing
    // that by a question mark.
    std::string name = object.contains("name") && object["name"].is_string() ? object["name"].get<std::string>()
                       : object.contains("prefab") && object["prefab"].is_string() ? object["prefab"].get<std::string>()
                                                                                   : "?";
    // Gives paths such as Canvas/Panel/Close, so that objects with equal names can be told apart.
    const std::string path = parent.empty() ? name : parent + "/" + name;
    if (auto it = object.find("components"); it != object.end() && it->is_array())
      for (const auto& component : *it)
        if (component.is_object() && component.contains("type") && component["type"].is_string())
          Component(component["type"].get<std::string>(), component, path);
    // A prefab's overrides: {"Inventory/Slot": {"Image": {"sprite": ...}}}.
    if (auto it = object.find("with"); it != object.end() && it->is_object())
      for (const auto& [inner, components] : it->items())
        if (components.is_object())
          for (const auto& [type, fields] : components.items()) Component(type, fields, path + "/" + inner);
    if (auto it = object.find("children"); it != object.end()) Objects(*it, path);
  }

  // This method hides the engine's class of the same name within ReferenceCheck, which is why the
  // field entry's type below is written pb::Component.
  void Component(const std::string& type, const nlohmann::json& fields, const std::string& path) {
    const TypeDescriptor* descriptor = registry_.Find(type);
    if (!descriptor || !fields.is_object()) return;  // the scene check reports those
    for (const auto& [key, value] : fields.items()) {
      if (const FieldEntry<pb::Component>* field = descriptor->FindField(key))
        Value(value, field->shape, "object \"" + path + "\": " + type + "." + key);
    }
  }

  // {"target": "#gc", "call": "Type.Operation", "arg": ...}: the argument, by its operation's kind.
  void Binding(const nlohmann::json& binding, const std::string& where) {
    // A binding without an argument refers to no sound, speaker or scene, so there is nothing to
    // look up.
    if (!binding.is_object() || !binding.contains("arg") || !binding.contains("call") || !binding["call"].is_string()) return;
    const std::string call = binding["call"].get<std::string>();
    // The call is split at its first dot into the type and the operation; the operation's
    // description then tells what kind of value its argument is.
    const size_t dot = call.find('.');
    if (dot == std::string::npos) return;
    const TypeDescriptor* descriptor = registry_.Find(call.substr(0, dot));
    const OperationInfo* operation = descriptor ? descriptor->FindOperation(call.substr(dot + 1)) : nullptr;
    if (operation && operation->arg_value != ValueKind::kPlain) Reference(binding["arg"], operation->arg_value, where + ".arg");
  }

  void Reference(const nlohmann::json& n, ValueKind kind, const std::string& where) {
    switch (kind) {
      case ValueKind::kSoundEffect:
      case ValueKind::kMusic: {
        const bool is_se = kind == ValueKind::kSoundEffect;
        const int count = is_se ? se_count_ : bgm_count_;
        // -1 is accepted although it is not in the list. With a count of 12, the numbers -1 to 11
        // pass, and 12 and -2 are reported.
        if (n.is_number_integer() && (n.get<int>() < -1 || n.get<int>() >= count))
          Problem(where + ": " + (is_se ? "sound effect " : "music ") + n.dump() + " is not in the sound manager's list (0 to " +
                  std::to_string(count - 1) + ")");
        break;
      }
      case ValueKind::kSpeaker: {
        // An empty speaker is allowed and needs no portrait.
        if (!n.is_string() || n.get<std::string>().empty()) break;
        // Asks the message controller for the sprite's name, so the check looks for the same
        // picture as the code that owns the naming rule.
        const std::string sprite = MessageController::PortraitSpriteName(n.get<std::string>());
        if (!resources_.FindSprite(sprite)) Problem(where + ": no portrait \"" + sprite + "\" for speaker " + n.dump());
        break;
      }
      case ValueKind::kSceneName:
        if (n.is_string() && !resources_.FindScene(n.get<std::string>())) Problem(where + ": no scene " + n.dump() + " under scenes/");
        break;
      // Nothing is looked up for these kinds. They are written out instead of left to a default,
      // so that a compiler that warns of unhandled values points here when a kind is added.
      case ValueKind::kPlain:
      case ValueKind::kResource:
      case ValueKind::kClickBindings:
        break;
    }
  }

  void Problem(const std::string& text) { report_.problems.push_back(file_ + ": " + text); }

  const Resources& resources_;
  const TypeRegistry& registry_;
  const int bgm_count_, se_count_;
  const std::string file_;
  CheckReport& report_;
};

// The speaker table: it reads, its voices are in the sound manager's list, and every story
// speaker's portrait folder holds the picture of its default expression.
const SpeakerTable* CheckSpeakers(const fs::path& root, const Resources& resources, const TypeRegistry& registry, int bgm_count,
                                  int se_count, CheckReport& report) {
  // Stays null if the table does not load. The caller gets a pointer to the table that Of refers
  // to and must not delete it.
  const SpeakerTable* table = nullptr;
  try {
    table = &SpeakerTable::Of(resources);
  } catch (const LoadError& e) {
    report.problems.push_back(e.what());
    return nullptr;
  }
  // Reads the same file again as plain JSON, because the reference check walks JSON by the
  // record's description and not the loaded structs.
  if (auto parsed = ReadContentJson(root, SpeakerTable::kFile))
    ReferenceCheck(resources, registry, bgm_count, se_count, SpeakerTable::kFile, report)
        .Value(*parsed, FieldShape{ValueKind::kPlain, {}, RecordShapesOf<SpeakerTableFile>::value}, "");
  const auto& speakers = table->file().story_speakers;
  for (size_t i = 0; i < speakers.size(); ++i) {
    const StorySpeaker& s = speakers[i];
    // Folder and expression are joined as they stand, so any slash between them has to come from
    // the table. The item speaker has no expression, and for it the folder alone is checked.
    const std::string portrait = "portraits/" + s.folder + (s.name == kItemSpeakerName ? "" : s.expression);
    const bool is_there = s.name == kItemSpeakerName ? fs::is_directory(root / "sprites" / portrait) : resources.FindSprite(portrait).has_value();
    if (!is_there)
      report.problems.push_back(std::string(SpeakerTable::kFile) + ": story_speakers[" + std::to_string(i) + "]: no portrait \"" +
                                portrait + "\" for speaker \"" + s.name + "\"");
  }
  return table;
}

void CheckReferences(const fs::path& root, const Resources& resources, const TypeRegistry& registry, const std::string& file,
                     int bgm_count, int se_count, CheckReport& report) {
  auto parsed = ReadContentJson(root, file);
  if (!parsed) return;
  ReferenceCheck(resources, registry, bgm_count, se_count, file, report).Document(*parsed);
}

// The pages that the settings name: a web address, or a page of the game's own that exists.
void CheckPageSettings(const Resources& resources, CheckReport& report) {
  const nlohmann::json& settings = resources.Settings();
  for (const char* key : {"privacy_policy_url", "info_url"}) {
    // Both settings may be left out; only one that is present has to be right.
    if (!settings.contains(key)) continue;
    const std::string where = std::string("settings.json: ") + key + ": ";
    if (!settings[key].is_string()) {
      report.problems.push_back(where + "expected a text");
      continue;
    }
    const std::string page = settings[key].get<std::string>();
    // A web address is accepted by its form and is not fetched.
    if (SystemWebPageOpener::IsOpenable(page)) continue;
    // Form comes before existence, so a badly written name gets the message about its form and not
    // one about a missing file.
    if (!Resources::IsPageName(page))
      report.problems.push_back(where + "\"" + page + "\" is neither an http(s) address nor a page \"pages/<name>.html\"");
    else if (!resources.FindPage(page))
      report.problems.push_back(where + "no file " + page + " under the content folder");
  }
}

}  // namespace

CheckReport CheckContent(const fs::path& root, const TypeRegistry& registry) {
  CheckReport report;
  Resources resources(root);
  {
    std::error_code ec;
    // Both the start and each step put errors into ec, so a folder that can't be read ends this
    // walk instead of throwing.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      // The path is made relative by its text alone. fs::relative follows links, and would name
      // the target outside the folder instead of the link to be mended.
      if (it->is_symlink(ec) && !resources.IsInside(it->path()))
        report.problems.push_back(it->path().lexically_relative(root).generic_string() + ": a link that leads outside the content folder (the game does not read it)");
    }
  }
  SceneBuilder builder(registry, resources);

  for (const auto& file : FilesIn(root, root / "scenes", {".json"})) {
    ++report.scenes;
    BuildResult built = builder.BuildScene(file.stem().string());
    // Without a scene the error says why. Warnings come from the builder as well and count as
    // problems here, so a scene that builds can still fail the check.
    if (!built.scene) report.problems.push_back(built.error);
    for (const auto& w : built.warnings) report.problems.push_back("scenes/" + file.filename().string() + ": " + w);
  }
  // Stage scenes: every Japanese text has its row in the common table or the stage's own.
  const Rows common = TableRows(root, "stage_text_common");
  // The stage's shared interface belongs to no single stage, so its texts have to be in the common
  // table.
  CheckTranslations(root, registry, "prefabs/stage_ui.json", common, report);
  // Decides below whether the medal table is required: content without a numbered stage may lack
  // it, but a table that is there is checked anyway.
  bool has_stage = false;
  for (const auto& file : FilesIn(root, root / "scenes", {".json"})) {
    std::string stem = file.stem().string();
    // Takes Stage followed by digits only. StageSelect fails the digit test, and plain Stage is
    // ruled out by its size of 5, as all_of is true for an empty range.
    if (stem.rfind("Stage", 0) != 0 || stem.size() == 5 || !std::all_of(stem.begin() + 5, stem.end(), ::isdigit)) continue;
    has_stage = true;
    // Common rows go first, and the search stops at the first match, so for a text in both tables
    // the common row is the one checked. Stage12 adds the rows of stage_text_12.
    Rows rows = common;
    Rows own = TableRows(root, "stage_text_" + stem.substr(5));
    rows.insert(rows.end(), own.begin(), own.end());
    CheckTranslations(root, registry, "scenes/" + file.filename().string(), rows, report);
  }
  // The story select shows its names, captions and titles through its own table.
  CheckComponentTranslations(root, registry, "scenes/StorySelect.json", "StorySelectController", TableRows(root, "story_select_text"), report);
  // A stage shows its daily medal's result with the texts of their own table.
  if (has_stage || fs::exists(root / "text" / (std::string(StageMedals::kTextTable) + ".csv")))
    CheckMedalTexts(TableRows(root, StageMedals::kTextTable), report);
  for (const auto& file : FilesIn(root, root / "prefabs", {".json"})) {
    ++report.prefabs;
    std::string name = Relative(file, root / "prefabs");
    // Cuts off ".json", five characters, and keeps subfolders: ui/panel.json becomes ui/panel.
    name = name.substr(0, name.size() - 5);
    // The builder makes scenes, so the prefab is put as the only object into a small scene written
    // on the spot.
    BuildResult built = builder.BuildFromText("prefab check", "{\"objects\": [{\"prefab\": \"" + name + "\"}]}", "prefabs/" + name + ".json");
    if (!built.scene) report.problems.push_back(built.error);
  }
  for (const auto& file : FilesIn(root, root / "text", {".csv", ".txt"})) {
    ++report.tables;
    std::string rel = Relative(file, root);
    auto text = Resources::ReadFile(file);
    if (!text) continue;
    // Line by line, so that a short row is reported with its line number. Blank lines are allowed.
    const auto lines = SplitTableLines(*text);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      // Lines that start with # are comments, and are skipped before they are read as rows.
      if (line.empty() || line[0] == '#') continue;
      auto rows = ReadStageTextRows(line);
      if (rows.empty()) continue;
      if (rows[0].size() < 3)
        report.problems.push_back(rel + ": line " + std::to_string(i + 1) + ": a row needs three fields (Japanese, Chinese, English), this one has " + std::to_string(rows[0].size()));
      else
        CheckTraditional(rel, i + 1, rows[0][1], report);
    }
  }
  // Counted before the speakers, references and settings are checked, as all three compare sound
  // numbers with these.
  const int bgm_count = ClipCount(root, "BGM_clip"), se_count = ClipCount(root, "SE_clip");
  const SpeakerTable* speakers = CheckSpeakers(root, resources, registry, bgm_count, se_count, report);
  for (const auto& file : FilesIn(root, root / "story", {".csv", ".txt"})) {
    ++report.stories;
    auto text = Resources::ReadFile(file);
    if (!text) continue;
    // Gives either all the rows or one error with its row and column. After an error CheckStory is
    // not run, as it needs the complete list of ids.
    auto result = StoryDataFromRows(ReadStoryRows(*text));
    if (auto* error = std::get_if<StoryRowError>(&result))
      report.problems.push_back(Relative(file, root) + ": row " + std::to_string(error->row) + ", column " +
                                std::to_string(error->column) + ": " + error->message);
    else CheckStory(Relative(file, root), std::get<std::vector<StoryData>>(result), speakers, report);
  }
  for (const auto& file : FilesIn(root, root / "walkthroughs", {".json"})) {
    ++report.scripts;
    Script script;
    // The script is read but not played, and an empty text means that it reads well. What it holds
    // is dropped.
    if (auto error = ReadScript(file.string(), script); !error.empty()) report.problems.push_back(error);
  }
  for (const auto& dir : {"scenes", "prefabs"})
    for (const auto& file : FilesIn(root, root / dir, {".json"}))
      CheckReferences(root, resources, registry, Relative(file, root), bgm_count, se_count, report);
  try {
    // Called for the LoadError it may throw; the result is not used. After such an error the
    // reference and page checks are skipped, and the run goes on with the font.
    GameSettings::Of(resources);
    ReferenceCheck(resources, registry, bgm_count, se_count, "settings.json", report)
        .Value(resources.Settings(), FieldShape{ValueKind::kPlain, {}, RecordShapesOf<GameSettings>::value}, "");
    CheckPageSettings(resources, report);
  } catch (const LoadError& e) {
    report.problems.push_back(e.what());
  }
  CheckFont(root, resources, report);
  return report;
}

}  // namespace pb
