/*
 * Plays a JSON script of steps against a game session and stops at the first step that fails.
 * ReadScript parses the file and checks its steps, ApplyScriptSetup then merges the script's
 * settings into the session's set-up, and RunScript plays the steps once the session exists. One
 * table ties an action name to the shape of its argument and to the Player method that runs it,
 * and both the early check and the run go through it. Failures inside a step are thrown as
 * StepFailure and become text only at the outer functions, which add the file and step number.
 */
#include "app/script_runner.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/engine/scene_builder.h"
#include "app/command_line.h"
#include "app/frame_step.h"
#include "app/screen.h"
#include "platform/engine/text.h"
#include "services/options_manager.h"

namespace pb {

namespace {

constexpr double kFrame = kFixedFrameSeconds;

// The message says only what went wrong; whoever catches it adds the position in the script.
class StepFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs the steps in order on one session. It keeps references to the script and the session, so
// both must outlive it.
class Player {
 public:
  Player(const Script& script, GameSession& session) : script_(script), session_(session), frame_step_(session, nullptr) {}

  void Run() {
    for (size_t i = 0; i < script_.steps.size(); ++i) {
      // Set before the step runs, so that Where names the failing step after an exception.
      step_ = i;
      Do(script_.steps[i]);
    }
  }

  // Needs at least one step, because it indexes the list. RunScript calls it only after Run has
  // thrown, which an empty script cannot cause.
  std::string Where() const {
    return "script " + script_.file + ": step " + std::to_string(step_ + 1) + " " + script_.steps[step_].dump();
  }

 private:
  // Advances the session by fixed frames. The first frame that reports an error ends the step, and
  // the remaining frames are not run.
  void Frames(long count) {
    for (long n = 0; n < count; ++n)
      if (auto error = frame_step_.Run(kFrame); !error.empty()) throw StepFailure(error);
  }

  // Throws instead of returning null, so callers can use the result directly. The object may be
  // switched off; callers that care test that themselves.
  GameObject& Find(const nlohmann::json& path) {
    if (!path.is_string()) throw StepFailure("expected an object path such as \"Canvas/Door\"");
    GameObject* o = session_.engine().FindPath(path.get<std::string>());
    if (!o) throw StepFailure("no object " + path.dump());
    return *o;
  }

  // Insists that the object itself is what a tap at its centre would hit. Anything else found
  // there fails the step, even a child of the object, so a script cannot tap something the player
  // could not reach.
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

  // The stored type decides how the two are compared. A stored 3 equals 3 or 3.0 in the script, a
  // float may differ by less than 0.0001 since 0.1 has no exact binary form, and a list must match
  // in length and order. A stored value of another type matches nothing.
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

  // ---------------------------------------------------------------------------------------------
  // Steps: each is one entry of kSteps. Its argument and extra keys are checked against the entry
  // before it runs, so a step with missing or wrong fields is an error naming the step.
  // ---------------------------------------------------------------------------------------------
  enum class Kind { kPath, kPaths, kSeconds, kCount, kText, kBool, kAny, kFields };
  struct FieldRule {
    const char* name;
    Kind kind;
    bool is_required;
  };
  using StepRun = void (Player::*)(const nlohmann::json& arg, const nlohmann::json& step);
  // `fields` is consulted only when `arg` is kFields. A new action needs an entry in the table and
  // a method with the StepRun signature.
  struct StepRule {
    const char* action;
    Kind arg;
    std::vector<FieldRule> fields;   // the argument's keys, when it is an object of fields
    std::vector<FieldRule> options;  // keys allowed in the step beside its action
    StepRun run;
  };

  // Waits longer than a day of game time are typing errors (1e300 would overflow the frame count).
  static constexpr double kMaxSeconds = 24 * 60 * 60;

  // Completes the "expected ..." messages. The limits are written out here, so they have to be
  // changed together with kMaxSeconds and Fits: 86400 seconds times 60 frames is 5184000.
  static const char* Expected(Kind kind) {
    switch (kind) {
      case Kind::kPath: return "an object path such as \"Canvas/Door\"";
      case Kind::kPaths: return "an object path or a list of object paths";
      case Kind::kSeconds: return "seconds, a number from 0 to 86400";
      case Kind::kCount: return "a frame count, an integer from 0 to 5184000";
      case Kind::kText: return "a string";
      case Kind::kBool: return "true or false";
      case Kind::kFields: return "an object of fields";
      case Kind::kAny: break;
    }
    return "a value";
  }

  static bool Fits(Kind kind, const nlohmann::json& v) {
    switch (kind) {
      case Kind::kPath:
      case Kind::kText: return v.is_string();
      case Kind::kPaths:
        // The test for an empty list is needed because all_of is true for one, and Tap would then
        // have nothing to choose from.
        return v.is_string() || (v.is_array() && !v.empty() &&
                                 std::all_of(v.begin(), v.end(), [](const auto& p) { return p.is_string(); }));
      case Kind::kSeconds:
        return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0 && v.get<double>() <= kMaxSeconds;
      // The sign is tested before the conversion to an unsigned number, which would turn -1 into a
      // huge count.
      case Kind::kCount:
        return (v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0)) &&
               v.get<uint64_t>() <= static_cast<uint64_t>(kMaxSeconds * 60);
      case Kind::kBool: return v.is_boolean();
      case Kind::kFields: return v.is_object();
      case Kind::kAny: return true;
    }
    return false;
  }

  // Works in two passes: the first finds missing or ill-typed keys, the second finds keys that no
  // rule names. `skip` is the action's own key when a whole step is checked: in {"wait_scene":
  // "Title", "timeout": 5} only "timeout" is held against the rules.
  static void CheckFields(const std::string& where, const nlohmann::json& object, const std::vector<FieldRule>& rules,
                          const std::string& skip) {
    for (const auto& rule : rules) {
      auto it = object.find(rule.name);
      if (it == object.end()) {
        if (rule.is_required) throw StepFailure(where + ": \"" + rule.name + "\" is missing");
        continue;
      }
      if (!Fits(rule.kind, *it)) throw StepFailure(where + ": \"" + rule.name + "\": expected " + Expected(rule.kind));
    }
    for (auto& [key, value] : object.items()) {
      if (key == skip) continue;
      bool known = false;
      for (const auto& rule : rules) known |= key == rule.name;
      if (!known) throw StepFailure(where + ": unknown key \"" + key + "\"");
    }
  }

  // Built on the first call and kept until the program ends, so the references that Check returns
  // into it stay valid.
  static const std::vector<StepRule>& Steps() {
    static const std::vector<StepRule> kSteps = {
        {"tap", Kind::kPaths, {}, {}, &Player::Tap},
        {"press", Kind::kPath, {}, {}, &Player::Press},
        {"release", Kind::kPath, {}, {}, &Player::Release},
        {"wait", Kind::kSeconds, {}, {}, &Player::Wait},
        {"frames", Kind::kCount, {}, {}, &Player::RunFrames},
        {"expect_scene", Kind::kText, {}, {}, &Player::ExpectScene},
        {"wait_scene", Kind::kText, {}, {{"timeout", Kind::kSeconds, false}}, &Player::WaitScene},
        {"expect_save",
         Kind::kFields,
         {{"key", Kind::kText, true}, {"value", Kind::kAny, false}, {"missing", Kind::kBool, false}},
         {},
         &Player::ExpectSave},
        {"expect_active", Kind::kFields, {{"path", Kind::kPath, true}, {"value", Kind::kBool, false}}, {},
         &Player::ExpectActive},
        {"expect_text", Kind::kFields, {{"path", Kind::kPath, true}, {"value", Kind::kText, true}}, {},
         &Player::ExpectText},
        {"set_option", Kind::kFields, {{"name", Kind::kText, true}, {"value", Kind::kAny, true}}, {},
         &Player::SetOption},
        {"expect_option", Kind::kFields, {{"name", Kind::kText, true}, {"value", Kind::kAny, true}}, {},
         &Player::ExpectOption},
        {"load_scene", Kind::kText, {}, {}, &Player::LoadScene},
        {"screenshot", Kind::kText, {}, {}, &Player::Screenshot},
    };
    return kSteps;
  }

 public:
  // The entry of a well-formed step; throws StepFailure naming what is wrong otherwise.
  static const StepRule& Check(const nlohmann::json& step) {
    // Refusing an empty object also makes the step.begin() below valid.
    if (!step.is_object() || step.empty())
      throw StepFailure("a step is an object with one action, such as {\"tap\": \"Canvas/Door\"}");
    const StepRule* rule = nullptr;
    std::string action;
    for (auto& [key, value] : step.items()) {
      for (const auto& candidate : Steps()) {
        if (key != candidate.action) continue;
        // The loop goes on after a match so that a step such as {"tap": ..., "wait": 1} is refused
        // instead of running just one of its actions.
        if (rule) throw StepFailure("a step has one action, this one has \"" + action + "\" and \"" + key + "\"");
        rule = &candidate;
        action = key;
      }
    }
    if (!rule) throw StepFailure("unknown step \"" + step.begin().key() + "\"");
    const nlohmann::json& arg = step[action];
    if (!Fits(rule->arg, arg)) throw StepFailure(action + ": expected " + Expected(rule->arg));
    // Keys beside the action are checked against `options`, and those inside an argument object
    // against `fields`, so a "timeout" placed in the wrong one is reported as unknown.
    CheckFields(action, step, rule->options, action);
    if (rule->arg == Kind::kFields) CheckFields(action, arg, rule->fields, "");
    return *rule;
  }

 private:
  // Check is what finds the table entry, so it runs again here even for steps ReadScript has
  // passed. It also lets the step methods read their arguments without testing the types again.
  void Do(const nlohmann::json& step) {
    const StepRule& rule = Check(step);
    (this->*rule.run)(step[rule.action], step);
  }

  void Tap(const nlohmann::json& arg, const nlohmann::json&) {
    Engine& engine = session_.engine();
    // A list of paths taps the first of them that is switched on (screens that differ by language).
    nlohmann::json target = arg;
    if (arg.is_array()) {
      // A JSON null marks that no object has been chosen yet.
      target = nullptr;
      for (const auto& path : arg) {
        GameObject* o = engine.FindPath(path.get<std::string>());
        // Paths that lead to no object are passed over. The choice looks only at whether an object
        // is switched on: if the chosen one is covered, TapPoint fails the step and later paths
        // are not tried.
        if (o && o->IsActiveInHierarchy()) {
          target = path;
          break;
        }
      }
      if (target.is_null()) throw StepFailure("none of these objects is switched on");
    }
    Vec2 point = TapPoint(target);
    // The press is held for one frame before the release, and one more frame runs so that the next
    // step sees a frame processed after the tap.
    engine.PointerDown(point);
    Frames(1);
    engine.PointerUp(point);
    Frames(1);
  }

  // Leaves the pointer down, so the steps that follow run with the press held until a release
  // step.
  void Press(const nlohmann::json& arg, const nlohmann::json&) {
    session_.engine().PointerDown(TapPoint(arg));
    Frames(1);
  }

  // Uses only the object's position. Unlike a tap it does not ask whether the object is switched
  // on or covered, so a press may end over something that changed while it was held.
  void Release(const nlohmann::json& arg, const nlohmann::json&) {
    GameObject& o = Find(arg);
    session_.engine().PointerUp(o.WorldRect().Centre());
    Frames(1);
  }

  // With the stage clock held (set-up "stage_clock": "held"), only a wait lets puzzle time pass.
  void Wait(const nlohmann::json& arg, const nlohmann::json&) {
    Engine& engine = session_.engine();
    // Remembered so that the clock returns to its earlier state, whether held or running.
    const bool is_held = engine.is_stage_clock_held();
    engine.SetStageClockHeld(false);
    // Rounds up to whole frames so that the wait is not cut short: at 60 frames a second 0.51
    // seconds is 30.6 frames and runs 31. The small subtraction keeps a quotient such as
    // 30.0000001 at 30.
    Frames(std::lround(std::ceil(arg.get<double>() / kFrame - 1e-6)));
    engine.SetStageClockHeld(is_held);
  }

  // Leaves the stage clock as it is, so while the clock is held these frames pass without puzzle
  // time, unlike a wait.
  void RunFrames(const nlohmann::json& arg, const nlohmann::json&) { Frames(arg.get<long>()); }

  // Looks at the scene as it is now and runs no frames; wait_scene is the step for a scene that is
  // still on its way.
  void ExpectScene(const nlohmann::json& arg, const nlohmann::json&) {
    std::string now = session_.engine().scenes().active_scene_name();
    if (now != arg.get<std::string>())
      throw StepFailure("expected scene " + arg.dump() + ", the scene is \"" + now + "\"");
  }

  void WaitScene(const nlohmann::json& arg, const nlohmann::json& step) {
    // Runs frames until the scene is active, for at most "timeout" seconds (10 by default).
    Engine& engine = session_.engine();
    double timeout = step.value("timeout", 10.0);
    long limit = std::lround(timeout / kFrame);
    long n = 0;
    while (engine.scenes().active_scene_name() != arg.get<std::string>()) {
      // The scene is compared before each frame and once more after the last. A limit of 600
      // therefore allows 600 frames, and a timeout of 0 passes only if the scene is already
      // active.
      if (n++ >= limit) throw StepFailure("scene " + arg.dump() + " did not come within " + std::to_string(timeout) + " s; the scene is \"" + engine.scenes().active_scene_name() + "\"");
      Frames(1);
    }
  }

  void ExpectSave(const nlohmann::json& arg, const nlohmann::json&) {
    std::string key = arg["key"].get<std::string>();
    auto stored = session_.save().Load(key);
    // A true "missing" settles the step, and any "value" beside it is ignored.
    if (arg.value("missing", false)) {
      if (stored) throw StepFailure("expected no save under \"" + key + "\"");
      return;
    }
    // The field rules cannot express "one of these two", so both are optional there and this case
    // is caught only when the step runs.
    if (!arg.contains("value")) throw StepFailure("expect_save: expected {\"key\": K, \"value\": V} or {\"key\": K, \"missing\": true}");
    if (!stored) throw StepFailure("expected a save under \"" + key + "\", there is none");
    if (!SameValue(*stored, arg["value"])) {
      // Turned into JSON so that the message shows the stored value in the notation the script
      // uses.
      nlohmann::json have = std::visit([](const auto& v) { return nlohmann::json(v); }, *stored);
      throw StepFailure("save \"" + key + "\" is " + have.dump() + ", expected " + arg["value"].dump());
    }
  }

  void ExpectActive(const nlohmann::json& arg, const nlohmann::json&) {
    // {"expect_active": {"path": P, "value": true}}: whether the object is active in the hierarchy.
    GameObject& o = Find(arg["path"]);
    // Without "value" the step expects the object to be switched on.
    bool want = arg.value("value", true);
    if (o.IsActiveInHierarchy() != want)
      throw StepFailure(arg["path"].dump() + (want ? " is switched off" : " is switched on"));
  }

  void ExpectText(const nlohmann::json& arg, const nlohmann::json&) {
    // {"expect_text": {"path": P, "value": "..."}}: the text shown by the object's Text.
    GameObject& o = Find(arg["path"]);
    // The Text must be on the object itself. Its string is compared whole, and the object need not
    // be switched on.
    Text* text = o.GetComponent<Text>();
    if (!text) throw StepFailure(arg["path"].dump() + " has no Text");
    if (text->text != arg["value"].get<std::string>())
      throw StepFailure(arg["path"].dump() + " shows " + nlohmann::json(text->text).dump());
  }

  // {"set_option": {"name": "text_size", "value": 150}}: as the options panel would set it.
  static int OptionValue(const char* action, const nlohmann::json& arg) {
    const nlohmann::json& value = arg["value"];
    if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX)
      throw StepFailure(std::string(action) + ": \"value\": expected an integer");
    return value.get<int>();
  }

  OptionsManager& Options(const char* action) {
    // The qualifier is needed because the member function Find hides the template of the same
    // name.
    OptionsManager* options = pb::Find<OptionsManager>(session_.engine());
    if (!options) throw StepFailure(std::string(action) + ": the scene has no OptionsManager (services prefab)");
    return *options;
  }

  void SetOption(const nlohmann::json& arg, const nlohmann::json&) {
    const int value = OptionValue("set_option", arg);
    if (auto error = Options("set_option").Set(arg["name"].get<std::string>(), value); !error.empty())
      throw StepFailure(error);
  }

  void ExpectOption(const nlohmann::json& arg, const nlohmann::json&) {
    const int value = OptionValue("expect_option", arg);
    const std::string name = arg["name"].get<std::string>();
    // Empty for an unknown name, which is reported separately from a wrong value.
    auto have = Options("expect_option").Get(name);
    if (!have) throw StepFailure("no option \"" + name + "\"");
    if (*have != value)
      throw StepFailure("option " + name + " is " + std::to_string(*have) + ", expected " + std::to_string(value));
  }

  void LoadScene(const nlohmann::json& arg, const nlohmann::json&) {
    // Jumps straight to a scene, as a designer's shortcut (the game itself goes through its menus).
    if (auto error = session_.engine().scenes().LoadNow(arg.get<std::string>()); !error.empty()) throw StepFailure(error);
  }

  // Draws the state as it stands, without advancing a frame. The file name is used as written in
  // the script.
  void Screenshot(const nlohmann::json& arg, const nlohmann::json&) {
    if (auto error = WriteScreenshot(session_.engine(), session_.ads(), arg.get<std::string>()); !error.empty())
      throw StepFailure(error);
  }

  const Script& script_;
  GameSession& session_;
  FrameStep frame_step_;
  size_t step_ = 0;
};

}  // namespace

// Returns an empty string on success. On an error `script` may be partly filled, so it is fit for
// use only after an empty result.
std::string ReadScript(const std::string& file, Script& script) {
  auto text = Resources::ReadFile(file);
  if (!text) return "script " + file + ": cannot be read";
  try {
    script.setup = ParseJsonText(*text, file);
  } catch (const LoadError& e) {
    return std::string("script ") + e.what();
  }
  script.file = file;
  // Must come before the lookup of "steps", because value() throws on JSON that is not an object.
  if (!script.setup.is_object()) return "script " + file + ": expected an object with \"steps\"";
  static const char* const kKeys[] = {"scene", "seed", "date", "lang", "ads", "save", "stage_clock", "steps", "about"};
  for (auto& [key, value] : script.setup.items()) {
    bool known = false;
    for (const char* k : kKeys) known |= key == k;
    // Refusing unknown keys catches a misspelt setting, which would otherwise be ignored without a
    // word.
    if (!known) return "script " + file + ": unknown key \"" + key + "\"";
  }
  // A script without "steps" gets an empty list; it is valid and RunScript succeeds at once.
  script.steps = script.setup.value("steps", nlohmann::json::array());
  if (!script.steps.is_array()) return "script " + file + ": steps: expected a list";
  // Every step is checked before anything runs: a typing error late in a long script shows at once.
  for (size_t i = 0; i < script.steps.size(); ++i) {
    try {
      // Check is static, so the steps can be tested before any session exists.
      Player::Check(script.steps[i]);
    } catch (const StepFailure& e) {
      return "script " + file + ": step " + std::to_string(i + 1) + " " + script.steps[i].dump() + ": " + e.what();
    }
  }
  return "";
}

// Options already set in `setup` win over the script's. "save" and "stage_clock" have no such
// precedence and replace what was there. It returns at the first error, by which time earlier
// settings may have been stored.
std::string ApplyScriptSetup(const Script& script, SessionSetup& setup) {
  const auto& s = script.setup;
  AppOptions& o = setup.options;
  auto text = [&](const char* key, std::optional<std::string>& into) -> std::string {
    // An option that is already set is left alone, and the script's entry for it is then not even
    // checked for its type.
    if (!s.contains(key) || into) return "";
    if (!s[key].is_string()) return "script " + script.file + ": " + key + ": expected a string";
    into = s[key].get<std::string>();
    return "";
  };
  // The first pair states its type and the others are converted to it. The pointers lead into
  // `setup.options`, so the lambda writes straight to the option.
  for (auto [key, into] : {std::pair{"scene", &o.scene}, {"date", &o.date}, {"lang", &o.lang}, {"ads", &o.ads}})
    if (auto e = text(key, *into); !e.empty()) return e;
  if (o.date && !LocalDateTime::Parse(*o.date)) return "script " + script.file + ": date: expected YYYY-MM-DDTHH:MM:SS";
  if (o.ads && !IsAdMode(*o.ads)) return "script " + script.file + ": ads: expected one of sim, reward, early-close, no-fill, fail-display";
  if (s.contains("seed") && !o.seed) {
    // Refuses -1 and 1.5 as well as text, since none of them parses as an unsigned integer.
    if (!s["seed"].is_number_unsigned()) return "script " + script.file + ": seed: expected a non-negative integer";
    o.seed = s["seed"].get<uint64_t>();
  }
  // Handed over as raw JSON; its contents are not checked here.
  if (s.contains("save")) setup.save_fixture = s["save"];
  if (s.contains("stage_clock")) {
    // Comparing JSON of another type with a string is simply unequal, so a number or true ends in
    // this message too.
    if (s["stage_clock"] != "held" && s["stage_clock"] != "runs")
      return "script " + script.file + ": stage_clock: expected \"held\" or \"runs\"";
    setup.is_stage_clock_held = s["stage_clock"] == "held";
  }
  setup.is_scripted = true;
  return "";
}

// Returns 0 when all steps pass and 1 at the first failure. It catches std::exception, not just
// StepFailure, so an exception thrown by the game during a step is also reported with that step.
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
