#pragma once
// A headless engine for tests: the game's full component list, a temporary content folder that a
// test fills with files, an in-memory save store, a fixed clock, the silent audio backend, a
// recording analytics sink and web page opener, and a scripted ad network.
//
//   class MyTest : public EngineFixture {};
//   TEST_F(MyTest, Something) {
//     WriteContent("scenes/S.json", R"({"objects": [...]})");
//     LoadScene("S");            // fails the test on a load error
//     RunFrames(3);              // or RunSeconds(1.5)
//     Tap("Canvas/Button");      // press and release at the object's centre, a frame after each
//   }
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_session.h"
#include "platform/ads/scripted_network.h"
#include "platform/analytics/recording_analytics.h"
#include "platform/audio/null_audio_system.h"
#include "platform/device/clock.h"
#include "platform/device/recording_web_page_opener.h"
#include "platform/engine/engine.h"
#include "platform/save/memory_save_store.h"

namespace pb {

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture();
  ~EngineFixture() override;

  // Writes a file under the temporary content folder (folders are created).
  void WriteContent(const std::string& relative_path, const std::string& text);
  // Copies a file or folder of the repository's content/ into the temporary content folder.
  void CopyRealContent(const std::string& relative_path);
  // (Re)creates the engine. Called by the constructor; call again after changing `config`.
  void MakeEngine();
  // Loads and activates a scene at once; a load error fails the test.
  void LoadScene(const std::string& name);
  // Returns the load error of a scene (empty if it loads).
  std::string LoadSceneError(const std::string& name);
  void RunFrames(int count);
  void RunSeconds(double seconds);
  GameObject& Find(const std::string& path);
  void Tap(const std::string& path);
  // Every trace line so far.
  const std::vector<nlohmann::json>& trace() const { return trace_lines_; }
  // Trace lines of one event name.
  std::vector<nlohmann::json> TraceOf(const std::string& event) const;

  std::filesystem::path content_dir_;
  EngineConfig config_;
  TypeRegistry registry_;
  std::unique_ptr<Resources> resources_;
  MemorySaveStore save_;
  Clock clock_;
  NullAudioSystem audio_;
  RecordingAnalytics analytics_;
  RecordingWebPageOpener web_;
  MainQueue* queue_ = nullptr;
  std::unique_ptr<ScriptedNetwork> ads_;
  std::unique_ptr<Engine> engine_;
  std::vector<nlohmann::json> trace_lines_;
};

}  // namespace pb
