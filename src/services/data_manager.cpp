/*
 * Turns the language code into the engine's text language, any unlisted code giving Japanese, and
 * keeps the first DataManager alive across scenes.
 */
#include "services/data_manager.h"

#include "platform/engine/engine.h"

namespace pb {

void ApplyTextLanguage(Engine& engine, int test_language) {
  engine.SetTextLanguage(test_language == kLanguageChinese   ? "zh-Hant"
                         : test_language == kLanguageEnglish ? "en"
                                                             : "ja");
}

void DataManager::OnCreate() { KeepFirstCopy(*this); }

}  // namespace pb
