/*
 * Builds an engine over test doubles and a temporary folder of its own, then drives it by hand.
 * The constructor fills the folder and calls MakeEngine, which joins the engine to the doubles and
 * gathers its trace lines. A test then writes content, loads a scene and steps frames. RunSeconds
 * and Tap both step through RunFrames, so a scene failure shows at the frame that raised it.
 */
#include "support/engine_fixture.h"

#include <unistd.h>

#include <cmath>
#include <fstream>


namespace pb {

namespace {
// Together with the process id this gives each fixture its own folder, also when several test
// processes run side by side.
int fixture_counter = 0;
}

EngineFixture::EngineFixture() {
  content_dir_ = std::filesystem::temp_directory_path() /
                 ("pb-test-" + std::to_string(::getpid()) + "-" + std::to_string(fixture_counter++));
  std::filesystem::remove_all(content_dir_);
  std::filesystem::create_directories(content_dir_);
  CopyRealContent("text/speakers.json");  // every stage and story line speaks through it
  RegisterAllComponents(registry_);
  clock_.Fix(*LocalDateTime::Parse("2026-03-10T09:00:00"));
  config_.is_deterministic_loading = true;
  MakeEngine();
}

EngineFixture::~EngineFixture() {
  engine_.reset();
  ads_.reset();
  std::error_code ec;
  std::filesystem::remove_all(content_dir_, ec);
}

// The save store, clock and analytics are left as they are, so a second call acts like a restart
// over the same saves.
void EngineFixture::MakeEngine() {
  engine_.reset();
  ads_.reset();
  trace_lines_.clear();
  resources_ = std::make_unique<Resources>(content_dir_);
  PlatformServices services;
  services.save = &save_;
  services.analytics = &analytics_;
  services.clock = &clock_;
  services.web = &web_;
  services.audio = &audio_;
  services.system_language = "ja";
  engine_ = std::make_unique<Engine>(config_, registry_, *resources_, services);
  queue_ = &engine_->main_queue();
  // The network needs the new engine's queue, so it can only be plugged in once that engine
  // exists.
  ads_ = std::make_unique<ScriptedNetwork>(*queue_);
  engine_->mutable_platform().ads = ads_.get();
  engine_->trace().AddSink([this](const nlohmann::json& line) { trace_lines_.push_back(line); });
  save_.SetOnSave([this](const std::string& key, const SaveValue& value) {
    engine_->trace().Emit("save", {{"key", key}, {"value", std::visit([](const auto& v) { return nlohmann::json(v); }, value)}});
  });
}

void EngineFixture::WriteContent(const std::string& relative_path, const std::string& text) {
  auto path = content_dir_ / relative_path;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void EngineFixture::CopyRealContent(const std::string& relative_path) {
  auto from = std::filesystem::path(PB_SOURCE_DIR) / "content" / relative_path;
  auto to = content_dir_ / relative_path;
  std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

void EngineFixture::LoadScene(const std::string& name) {
  // ASSERT_EQ returns from this helper only; the test body goes on after a failed load.
  std::string error = engine_->scenes().LoadNow(name);
  ASSERT_EQ(error, "") << "scene " << name << " failed to load";
}

std::string EngineFixture::LoadSceneError(const std::string& name) { return engine_->scenes().LoadNow(name); }

void EngineFixture::RunFrames(int count) {
  for (int i = 0; i < count; ++i) {
    engine_->Frame(1.0 / 60.0);
    std::string failure = engine_->scenes().TakeFailure();
    ASSERT_EQ(failure, "");
  }
}

// Rounds up to whole frames: 1.5 s gives 90, 0.01 s gives 1. The small subtraction keeps a product
// that rounding left just above a whole number from costing an extra frame.
void EngineFixture::RunSeconds(double seconds) { RunFrames(static_cast<int>(std::ceil(seconds * 60 - 1e-6))); }

GameObject& EngineFixture::Find(const std::string& path) {
  GameObject* o = engine_->FindPath(path);
  if (!o) throw std::runtime_error("no object " + path);
  return *o;
}

void EngineFixture::Tap(const std::string& path) {
  Vec2 centre = Find(path).WorldRect().Centre();
  engine_->PointerDown(centre);
  RunFrames(1);
  engine_->PointerUp(centre);
  RunFrames(1);
}

std::vector<nlohmann::json> EngineFixture::TraceOf(const std::string& event) const {
  std::vector<nlohmann::json> lines;
  for (const auto& l : trace_lines_)
    if (l.value("event", "") == event) lines.push_back(l);
  return lines;
}

}  // namespace pb
