#include "services/data_manager.h"

#include "platform/engine/engine.h"

namespace pb {

Handle<DataManager> DataManager::instance;
int DataManager::now_stage = 0;
int DataManager::now_story = 0;
int DataManager::stage_count = 0;
int DataManager::story_select_chara = -1;
int DataManager::test_language = kLanguageJapanese;
int DataManager::ad_probability = 0;

void DataManager::ResetStatics() {
  instance = nullptr;
  now_stage = 0;
  now_story = 0;
  stage_count = 0;
  story_select_chara = -1;
  test_language = kLanguageJapanese;
  ad_probability = 0;
}

void ApplyTextLanguage(int test_language) {
  if (Engine* engine = Engine::Current()) engine->SetTextLanguage(test_language == kLanguageChinese   ? "zh-Hant"
                                                        : test_language == kLanguageEnglish ? "en"
                                                                                            : "ja");
}

void DataManager::OnCreate() {
  if (instance) {
    engine().Destroy(game_object());
    return;
  }
  engine().KeepAlive(game_object());
  instance = HandleOf(this);
}

}  // namespace pb
