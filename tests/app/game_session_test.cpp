// A session owns the game's state: what one session sets is gone in the next, and the command
// line's language stands in for the device's.
#include "app/game_session.h"

#include <gtest/gtest.h>

#include "services/data_manager.h"
#include "services/dialog_manager.h"
#include "services/game_state.h"

namespace pb {
namespace {

// Starts headless, scripted sessions on the real content folder and checks what state they begin
// with. A failed start is recorded as a test failure, yet the session is still returned. The
// caller owns it, and destroying it ends the session.
std::unique_ptr<GameSession> StartSession(const std::string& scene, std::optional<std::string> lang = std::nullopt) {
  SessionSetup setup;
  setup.options.is_headless = true;
  setup.options.content_dir = std::string(PB_SOURCE_DIR) + "/content";
  setup.options.scene = scene;
  setup.options.lang = std::move(lang);
  setup.is_scripted = true;
  auto session = std::make_unique<GameSession>(setup);
  EXPECT_EQ(session->Start(), "");
  return session;
}

TEST(GameSessionTest, ASecondSessionStartsFromAFreshGameState) {
  {
    // The inner block destroys this session before the second one starts, so the two never
    // overlap.
    auto first = StartSession("Title");
    GameState& state = GameState::Of(first->engine());
    // The stage and the callback are given values a fresh state lacks: 7 here must read 0 in the
    // second session.
    state.now_stage = 7;
    state.test_language = kLanguageEnglish;
    state.dialog_callback = [](int) {};
    ASSERT_NE(Find<DialogManager>(first->engine()), nullptr);
  }
  auto second = StartSession("Title");
  const GameState& state = GameState::Of(second->engine());
  EXPECT_EQ(state.now_stage, 0);
  EXPECT_EQ(state.story_select_chara, -1);
  EXPECT_FALSE(state.dialog_callback);
  EXPECT_EQ(state.ad_settings.sdk_key.size(), 86u) << "each session reads the ad settings again";
  EXPECT_NE(Find<DialogManager>(second->engine()), nullptr) << "the registered services are the new session's";
}

TEST(GameSessionTest, TheLanguageOnTheCommandLineIsTheDevicesLanguage) {
  auto session = StartSession("Title", "ko");
  EXPECT_EQ(session->engine().platform().system_language, "ko");
}

}  // namespace
}  // namespace pb
