#include "app/script_runner.h"

#include <cmath>
#include <iostream>

#include "platform/engine/scene_builder.h"
#include "app/frame_step.h"
#include "app/screen.h"
#include "platform/engine/text.h"

namespace pb {

namespace {

constexpr double kFrame = kFixedFrameSeconds;

class StepFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Player {
 public:
  Player(const Script& script, GameSession& session) : script_(script), session_(session), frame_step_(session, nullptr) {}

  void Run() {
    for (size_t i = 0; i < script_.steps.size(); ++i) {
      step_ = i;
      Do(script_.steps[i]);
    }
  }

  std::string Where() const {
    return "script " + script_.file + ": step " + std::to_string(step_ + 1) + " " + script_.steps[step_].dump();
  }

 private:
  void Frames(long count) {
    for (long n = 0; n < count; ++n)
      if (auto error = frame_step_.Run(kFrame); !error.empty()) throw StepFailure(error);
  }

  GameObject& Find(const nlohmann::json& path) {
    if (!path.is_string()) throw StepFailure("expected an object path such as \"Canvas/Door\"");
    GameObject* o = session_.engine().FindPath(path.get<std::string>());
    if (!o) throw StepFailure("no object " + path.dump());
    return *o;
  }

  Vec2 TapPoint(const nlohmann::json& path) {
    GameObject& o = Find(path);
    if (!o.IsActiveInHierarchy()) throw StepFailure(path.dump() + " is switched off");
    Vec2 point = o.WorldRect().Centre();
    GameObject* hit = session_.engine().HitTest(point);
    if (hit != &o) {
      if (!hit) throw StepFailure(path.dump() + " takes no taps");
      throw StepFailure(path.dump() + " is covered by \"" + hit->Path() + "\"");
    }
    return point;
  }

  static bool SameValue(const SaveValue& stored, const nlohmann::json& want) {
    if (auto* i = std::get_if<int>(&stored)) return want.is_number() && want.get<double>() == *i;
    if (auto* f = std::get_if<float>(&stored)) return want.is_number() && std::fabs(want.get<double>() - *f) < 1e-4;
    if (auto* s = std::get_if<std::string>(&stored)) return want.is_string() && want.get<std::string>() == *s;
    if (auto* a = std::get_if<std::vector<int>>(&stored)) {
      if (!want.is_array() || want.size() != a->size()) return false;
      for (size_t k = 0; k < a->size(); ++k)
        if (!want[k].is_number_integer() || want[k].get<int>() != (*a)[k]) return false;
      return true;
    }
    return false;
  }

  void Do(const nlohmann::json& step) {
    if (!step.is_object() || (step.size() != 1 && !(step.size() == 2 && step.contains("timeout"))))
      throw StepFailure("a step is an object with one action, such as {\"tap\": \"Canvas/Door\"}");
    const std::string action = step.begin().key() == "timeout" ? std::next(step.begin()).key() : step.begin().key();
    const nlohmann::json& arg = step[action];
    Engine& engine = session_.engine();
    if (action == "tap") {
      // A list of paths taps the first of them that is switched on (screens that differ by language).
      nlohmann::json target = arg;
      if (arg.is_array()) {
        target = nullptr;
        for (const auto& path : arg) {
          GameObject* o = path.is_string() ? engine.FindPath(path.get<std::string>()) : nullptr;
          if (o && o->IsActiveInHierarchy()) {
            target = path;
            break;
          }
        }
        if (target.is_null()) throw StepFailure("none of these objects is switched on");
      }
      Vec2 point = TapPoint(target);
      engine.PointerDown(point);
      Frames(1);
      engine.PointerUp(point);
      Frames(1);
    } else if (action == "press") {
      engine.PointerDown(TapPoint(arg));
      Frames(1);
    } else if (action == "release") {
      GameObject& o = Find(arg);
      engine.PointerUp(o.WorldRect().Centre());
      Frames(1);
    } else if (action == "wait") {
      if (!arg.is_number() || arg.get<double>() < 0) throw StepFailure("wait: expected seconds");
      Frames(std::lround(std::ceil(arg.get<double>() / kFrame - 1e-6)));
    } else if (action == "frames") {
      if (!arg.is_number_integer() || arg.get<long>() < 0) throw StepFailure("frames: expected a count");
      Frames(arg.get<long>());
    } else if (action == "expect_scene") {
      std::string now = engine.scenes().active_scene_name();
      if (!arg.is_string() || now != arg.get<std::string>())
        throw StepFailure("expected scene " + arg.dump() + ", the scene is \"" + now + "\"");
    } else if (action == "wait_scene") {
      // Runs frames until the scene is active, for at most "timeout" seconds (10 by default).
      double timeout = step.value("timeout", 10.0);
      long limit = std::lround(timeout / kFrame);
      long n = 0;
      while (engine.scenes().active_scene_name() != arg.get<std::string>()) {
        if (n++ >= limit) throw StepFailure("scene " + arg.dump() + " did not come within " + std::to_string(timeout) + " s; the scene is \"" + engine.scenes().active_scene_name() + "\"");
        Frames(1);
      }
    } else if (action == "expect_save") {
      if (!arg.is_object() || !arg.contains("key") || !arg["key"].is_string())
        throw StepFailure("expect_save: expected {\"key\": K, \"value\": V} or {\"key\": K, \"missing\": true}");
      std::string key = arg["key"].get<std::string>();
      auto stored = session_.save().Load(key);
      if (arg.value("missing", false)) {
        if (stored) throw StepFailure("expected no save under \"" + key + "\"");
        return;
      }
      if (!stored) throw StepFailure("expected a save under \"" + key + "\", there is none");
      if (!SameValue(*stored, arg["value"])) {
        nlohmann::json have = std::visit([](const auto& v) { return nlohmann::json(v); }, *stored);
        throw StepFailure("save \"" + key + "\" is " + have.dump() + ", expected " + arg["value"].dump());
      }
    } else if (action == "expect_active") {
      // {"expect_active": {"path": P, "value": true}}: whether the object is active in the hierarchy.
      GameObject& o = Find(arg.value("path", nlohmann::json()));
      bool want = arg.value("value", true);
      if (o.IsActiveInHierarchy() != want)
        throw StepFailure(arg["path"].dump() + (want ? " is switched off" : " is switched on"));
    } else if (action == "expect_text") {
      // {"expect_text": {"path": P, "value": "..."}}: the text shown by the object's Text.
      GameObject& o = Find(arg.value("path", nlohmann::json()));
      Text* text = o.GetComponent<Text>();
      if (!text) throw StepFailure(arg["path"].dump() + " has no Text");
      if (text->text != arg.value("value", std::string()))
        throw StepFailure(arg["path"].dump() + " shows " + nlohmann::json(text->text).dump());
    } else if (action == "load_scene") {
      // Jumps straight to a scene, as a designer's shortcut (the game itself goes through its menus).
      if (!arg.is_string()) throw StepFailure("load_scene: expected a scene name");
      if (auto error = engine.scenes().LoadNow(arg.get<std::string>()); !error.empty()) throw StepFailure(error);
    } else if (action == "screenshot") {
      if (!arg.is_string()) throw StepFailure("screenshot: expected a file name");
      if (auto error = WriteScreenshot(engine, session_.ads(), arg.get<std::string>()); !error.empty()) throw StepFailure(error);
    } else {
      throw StepFailure("unknown step \"" + action + "\"");
    }
  }

  const Script& script_;
  GameSession& session_;
  FrameStep frame_step_;
  size_t step_ = 0;
};

}  // namespace

std::string ReadScript(const std::string& file, Script& script) {
  auto text = Resources::ReadFile(file);
  if (!text) return "script " + file + ": cannot be read";
  try {
    script.setup = ParseJsonText(*text, file);
  } catch (const LoadError& e) {
    return std::string("script ") + e.what();
  }
  script.file = file;
  if (!script.setup.is_object()) return "script " + file + ": expected an object with \"steps\"";
  static const char* const kKeys[] = {"scene", "seed", "date", "lang", "ads", "save", "steps", "about"};
  for (auto& [key, value] : script.setup.items()) {
    bool known = false;
    for (const char* k : kKeys) known |= key == k;
    if (!known) return "script " + file + ": unknown key \"" + key + "\"";
  }
  script.steps = script.setup.value("steps", nlohmann::json::array());
  if (!script.steps.is_array()) return "script " + file + ": steps: expected a list";
  return "";
}

std::string ApplyScriptSetup(const Script& script, SessionSetup& setup) {
  const auto& s = script.setup;
  AppOptions& o = setup.options;
  auto text = [&](const char* key, std::optional<std::string>& into) -> std::string {
    if (!s.contains(key) || into) return "";
    if (!s[key].is_string()) return "script " + script.file + ": " + key + ": expected a string";
    into = s[key].get<std::string>();
    return "";
  };
  for (auto [key, into] : {std::pair{"scene", &o.scene}, {"date", &o.date}, {"lang", &o.lang}, {"ads", &o.ads}})
    if (auto e = text(key, *into); !e.empty()) return e;
  if (o.date && !LocalDateTime::Parse(*o.date)) return "script " + script.file + ": date: expected YYYY-MM-DDTHH:MM:SS";
  if (s.contains("seed") && !o.seed) {
    if (!s["seed"].is_number_unsigned()) return "script " + script.file + ": seed: expected a non-negative integer";
    o.seed = s["seed"].get<uint64_t>();
  }
  if (s.contains("save")) setup.save_fixture = s["save"];
  setup.is_scripted = true;
  return "";
}

int RunScript(const Script& script, GameSession& session) {
  Player player(script, session);
  try {
    player.Run();
  } catch (const std::exception& e) {
    std::cerr << player.Where() << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace pb
