#pragma once
// GameSession: everything one run of the game needs (save store, clock, audio, ads, analytics, the
// engine with the game's components), put together from the command line and a script's set-up.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "platform/audio/audio_system.h"
#include "platform/analytics/analytics.h"
#include "platform/device/clock.h"
#include "platform/device/web_page_opener.h"
#include "platform/engine/engine.h"
#include "platform/save/save_store.h"

namespace pb {

class AdNetwork;

struct SessionSetup {
  AppOptions options;             // command line, with a script's set-up filled in where the line is silent
  nlohmann::json save_fixture;    // keys written into the store before the first frame (may be null)
  bool is_scripted = false;       // a script run uses a fresh temporary store unless --save is given
  bool is_save_in_memory = false; // no save file at all: for tools that replay a scene thousands of times
  // The stage clock stands still from the first frame (time.h) until the run lets it go: a script
  // whose taps take no puzzle time, as the solver plays them.
  bool is_stage_clock_held = false;
};

class GameSession {
 public:
  explicit GameSession(SessionSetup setup);
  ~GameSession();

  // Opens the platform, builds the engine and loads the first scene. Returns an error, or empty.
  std::string Start();
  // For a run that ends before its first frame, one whose window could not open: closes the save
  // store and the analytics, and removes what Start created of their files and folders and of the
  // trace file (a file or folder that was there before stays, as what the start wrote into it is
  // the scene's defaults).
  void DiscardStart();
  // One frame of 1/60 s (headless) or `dt`. Returns an error that stops the run, or empty.
  std::string Frame(double dt);

  Engine& engine() { return *engine_; }
  SaveStore& save() { return *save_; }
  AdNetwork* ads() { return ads_.get(); }
  const std::string& save_notice() const { return save_notice_; }
  std::filesystem::path content_dir() const;

  // Called after every frame that ran without error (a benchmark draws and times frames with it).
  std::function<void()> after_frame;
  // The renderer's, set before Start: scenes' pictures are then prepared while they load.
  std::shared_ptr<ScenePreloader> preloader;

 private:
  std::string WriteFixture();

  SessionSetup setup_;
  std::unique_ptr<TypeRegistry> registry_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<SaveStore> save_;
  std::string save_notice_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<WebPageOpener> web_;
  std::unique_ptr<AdNetwork> ads_;
  std::unique_ptr<Engine> engine_;
  std::optional<std::filesystem::path> temp_dir_;
  std::vector<std::filesystem::path> created_;  // by Start, outermost folder first
  std::function<void(const nlohmann::json&)> trace_sink_;
  std::unique_ptr<std::ofstream> trace_file_;
};

// Registers every component type that scene files may name (one explicit list).
void RegisterAllComponents(TypeRegistry& registry);

}  // namespace pb
