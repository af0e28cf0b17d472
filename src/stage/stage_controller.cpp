#include "stage/stage_controller.h"

#include "platform/engine/engine.h"
#include "services/data_manager.h"
#include "stage/stage_text_reader.h"

namespace pb {

void StageController::Describe(TypeInfo<StageController>&) {}

void StageController::OnCreate() { LoadTexts(); }

std::vector<std::vector<std::string>> StageController::ReadCSV() const {
  if (!csv) return {};
  return ReadStageTextRows(*csv);
}

void StageController::LoadTexts() {
  const Resources& resources = engine().resources();
  csv = resources.LoadText("stage_text_common");
  auto common = ReadCSV();
  csv = resources.LoadText("stage_text_" + std::to_string(DataManager::now_stage));
  auto stage = ReadCSV();
  m_texts.clear();
  for (const auto* rows : {&common, &stage})
    for (const auto& row : *rows)
      if (row.size() >= 3) m_texts.push_back({row[0], row[1], row[2]});
}

std::string StageController::TranslateText(const std::string& text) const {
  const int language = DataManager::test_language;
  if (language != kLanguageChinese && language != kLanguageEnglish) return text;
  for (const auto& row : m_texts)
    if (row.j == text) return language == kLanguageChinese ? row.t : row.e;
  return text;
}

}  // namespace pb
