#include "app/game_session.h"

#include <unistd.h>

#include <fstream>
#include <iostream>

#include "app/game_settings.h"
#include "platform/ads/ad_network.h"
#include "platform/ads/ad_network_factory.h"
#include "platform/ads/ad_network_settings.h"
#include "platform/analytics/json_lines_analytics.h"
#include "platform/audio/null_audio_system.h"
#include "platform/audio/sdl_audio_system.h"
#include "platform/device/browser_web_page_opener.h"
#include "platform/device/recording_web_page_opener.h"
#include "platform/device/system_language.h"
#include "platform/device/system_web_page_opener.h"
#include "platform/device/user_data_dir.h"
#include "platform/engine/scene_builder.h"
#include "platform/save/memory_save_store.h"
#include "platform/save/sqlite_save_store.h"
#include "services/ad_manager.h"  // shared services: ad settings
#include "services/speaker_table.h"

namespace pb {

namespace {

// A web page opener for headless runs: nothing is started; the trace shows what would have opened.
class TracingWebPageOpener : public WebPageOpener {
 public:
  explicit TracingWebPageOpener(Trace& trace) : trace_(trace) {}
  bool Open(const std::string& url) override {
    trace_.Emit("web", {{"url", url}});
    return true;
  }

 private:
  Trace& trace_;
};

// Records `file` and the folders above it that are not there yet, outermost first, as made by the
// start; for the save store also the side files SQLite keeps beside a file it made.
void NoteMade(const std::filesystem::path& file, bool is_store, std::vector<std::filesystem::path>& made) {
  std::error_code error;
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path p = file; !p.empty() && !std::filesystem::exists(p, error); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  made.insert(made.end(), missing.rbegin(), missing.rend());
  if (is_store && !missing.empty() && missing.front() == file)
    for (const char* side : {"-journal", "-wal", "-shm"}) made.push_back(file.string() + side);
}

nlohmann::json SaveValueJson(const SaveValue& value) {
  return std::visit([](const auto& v) { return nlohmann::json(v); }, value);
}

}  // namespace

GameSession::GameSession(SessionSetup setup) : setup_(std::move(setup)) {}

GameSession::~GameSession() {
  engine_.reset();
  ads_.reset();
  save_.reset();
  analytics_.reset();
  if (temp_dir_) {
    std::error_code ec;
    std::filesystem::remove_all(*temp_dir_, ec);
  }
}

std::filesystem::path GameSession::content_dir() const {
  return setup_.options.content_dir ? std::filesystem::path(*setup_.options.content_dir)
                                    : std::filesystem::path(PB_DEFAULT_CONTENT_DIR);
}

std::string GameSession::Start() {
  const AppOptions& o = setup_.options;

  // Settings first: a bad settings file stops the run before anything is opened.
  resources_ = std::make_unique<Resources>(content_dir());
  const nlohmann::json* settings = nullptr;
  const GameSettings* game_settings = nullptr;
  try {
    settings = &resources_->Settings();
    game_settings = &GameSettings::Of(*resources_);
    SpeakerTable::Of(*resources_);  // a broken speaker table stops the run here, not at the first line
  } catch (const LoadError& e) {
    return e.what();
  }
  AdSettings ad_service_settings;  // shared services: ad settings
  if (auto error = AdManager::Configure(*settings, ad_service_settings); !error.empty()) return error;

  clock_ = std::make_unique<Clock>();
  if (o.date) clock_->Fix(*LocalDateTime::Parse(*o.date));

  // A script never touches the player's own save or analytics: it gets a fresh folder of its own
  // (with --save, only the named save file is the script's to touch).
  std::filesystem::path data_dir;
  if (setup_.is_scripted) {
    // mkdtemp makes a folder no other run has: a run killed before it could clean up leaves its
    // folder behind, and a later run with the same process id must not pick up that save.
    std::string pattern = (std::filesystem::temp_directory_path() / "puzzlebox-run-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return "cannot make a temporary folder in " + pattern;
    temp_dir_ = pattern;
    data_dir = *temp_dir_;
  } else {
    std::filesystem::path made;
    data_dir = UserDataDir(&made);
    if (!made.empty())
      for (std::filesystem::path p = data_dir; !p.empty(); p = p.parent_path()) {
        created_.insert(created_.begin(), p);
        if (p == made || p == p.parent_path()) break;
      }
  }
  SqliteSaveStore::OpenResult opened;
  const std::filesystem::path save_file = o.save_file ? std::filesystem::path(*o.save_file) : data_dir / "save.db";
  if (!setup_.is_save_in_memory) NoteMade(save_file, true, created_);
  NoteMade(data_dir / "analytics.jsonl", false, created_);
  if (setup_.is_save_in_memory) opened.store = std::make_unique<MemorySaveStore>();
  else opened = SqliteSaveStore::Open(save_file, clock_->Now());
  save_ = std::move(opened.store);
  save_notice_ = opened.notice;
  if (!save_notice_.empty()) std::cerr << "puzzlebox: " << save_notice_ << "\n";
  if (!opened.detail.empty()) std::cerr << "puzzlebox: the save file check reported:\n" << opened.detail << "\n";
  save_->SetOnNotice([](const std::string& notice) { std::cerr << "puzzlebox: " << notice << "\n"; });
  if (auto error = WriteFixture(); !error.empty()) return error;

  Clock* clock = clock_.get();
  analytics_ = std::make_unique<JsonLinesAnalytics>(data_dir / "analytics.jsonl", [clock] { return clock->Now().ToText(); });
  // Headless runs never open a sound device; a window without one plays silently.
  if (!o.is_headless) {
    std::string audio_error;
    audio_ = SdlAudioSystem::Open(audio_error);
    if (!audio_) std::cerr << "puzzlebox: " << audio_error << "; playing without sound\n";
  }
  if (!audio_) audio_ = std::make_unique<NullAudioSystem>();

  registry_ = std::make_unique<TypeRegistry>();
  RegisterAllComponents(*registry_);
  EngineConfig config;
  config.is_deterministic_loading = o.is_headless;
  // A benchmark of a named scene starts in it, without the splash.
  config.splash_seconds = o.is_headless || (o.scene && o.frames) ? 0.0 : 1.0;
  config.seed = o.seed.value_or(o.is_headless ? 1 : std::random_device{}());
  PlatformServices services;
  services.save = save_.get();
  services.analytics = analytics_.get();
  services.clock = clock_.get();
  services.audio = audio_.get();
  services.system_language = o.lang ? *o.lang : SystemLanguage();
  engine_ = std::make_unique<Engine>(config, *registry_, *resources_, services);
  engine_->SetStageClockHeld(setup_.is_stage_clock_held);
  GameState::Of(*engine_).ad_settings = std::move(ad_service_settings);

  if (o.is_headless) web_ = std::make_unique<TracingWebPageOpener>(engine_->trace());
#ifdef __EMSCRIPTEN__
  else web_ = std::make_unique<BrowserWebPageOpener>();
#else
  else web_ = std::make_unique<SystemWebPageOpener>(resources_.get());
#endif
  engine_->mutable_platform().web = web_.get();

  const AdNetworkSettings ad_settings = game_settings->ad_simulation;
  if (auto problem = ad_settings.FindProblem(); !problem.empty()) return "content/settings.json: ad_simulation: " + problem;
  std::string ad_error;
  ads_ = MakeAdNetwork(o.ads.value_or("sim"), ad_settings, engine_->main_queue(), config.seed, ad_error);
  if (!ads_) return "--ads: " + ad_error;
  engine_->mutable_platform().ads = ads_.get();

  if (o.trace) {
    if (*o.trace == "-") {
      trace_sink_ = [](const nlohmann::json& line) { std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n" << std::flush; };
    } else {
      NoteMade(*o.trace, false, created_);
      trace_file_ = std::make_unique<std::ofstream>(*o.trace);
      if (!*trace_file_) return "--trace: cannot write " + *o.trace;
      std::ofstream* file = trace_file_.get();
      trace_sink_ = [file](const nlohmann::json& line) { *file << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n" << std::flush; };
    }
    engine_->trace().AddSink(trace_sink_);
  }
  Trace* trace = &engine_->trace();
  save_->SetOnSave([trace](const std::string& key, const SaveValue& value) {
    if (trace->Wants("save")) trace->Emit("save", {{"key", key}, {"value", SaveValueJson(value)}});
  });
  analytics_->SetOnEvent([trace](const std::string& name) { trace->Emit("analytics", {{"name", name}}); });

  std::string first = o.scene.value_or(game_settings->boot_scene);
  engine_->scenes().set_preloader(preloader);
  if (auto error = engine_->scenes().LoadNow(first); !error.empty()) return error;
  return "";
}

void GameSession::DiscardStart() {
  engine_.reset();
  ads_.reset();
  save_.reset();
  analytics_.reset();
  // Newest first; a folder goes only once empty (fs::remove leaves one that is not).
  std::error_code error;
  for (auto it = created_.rbegin(); it != created_.rend(); ++it) std::filesystem::remove(*it, error);
  created_.clear();
}

std::string GameSession::WriteFixture() {
  const nlohmann::json& fixture = setup_.save_fixture;
  if (fixture.is_null()) return "";
  if (!fixture.is_object()) return "script: save: expected an object of keys";
  for (auto& [key, value] : fixture.items()) {
    // Plain JSON picks the type: 3 int, 3.0 float, "..." string, [1, 2] int array.
    // {"float": 100} says it explicitly.
    const nlohmann::json* v = &value;
    std::string type;
    if (value.is_object() && value.size() == 1) {
      type = value.begin().key();
      v = &value.begin().value();
    } else if (value.is_number_integer()) type = "int";
    else if (value.is_number_float()) type = "float";
    else if (value.is_string()) type = "string";
    else if (value.is_array()) type = "int_array";
    if (type == "int" && v->is_number_integer()) save_->SaveInt(key, v->get<int>());
    else if (type == "float" && v->is_number()) save_->SaveFloat(key, v->get<float>());
    else if (type == "string" && v->is_string()) save_->SaveString(key, v->get<std::string>());
    else if (type == "int_array" && v->is_array() &&
             std::all_of(v->begin(), v->end(), [](const auto& x) { return x.is_number_integer(); }))
      save_->SaveIntArray(key, v->get<std::vector<int>>());
    else return "script: save: " + key + ": expected an int, a float, a string or a list of ints, got " + value.dump();
  }
  return "";
}

std::string GameSession::Frame(double dt) {
  try {
    if (ads_) ads_->Update(dt);
    engine_->Frame(dt);
    if (after_frame) after_frame();
  } catch (const std::exception& e) {
    return std::string("error during frame ") + std::to_string(engine_->time().frame) + ": " + e.what();
  }
  return engine_->scenes().TakeFailure();
}

}  // namespace pb
