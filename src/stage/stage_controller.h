#pragma once
// StageController: the driver of a stage scene, on the object tagged "GameController".
//
// [SECTION] text table (built at creation; TranslateText)
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_info.h"

namespace pb {

class StageController : public Component {
 public:
  // One row of the stage's text tables: a Japanese text and its Chinese and English texts.
  struct MessData {
    std::string j;
    std::string t;
    std::string e;
  };

  // The table that ReadCSV parses (held while the rows are built at creation).
  std::optional<std::string> csv;
  // Rows of "stage_text_common", then of "stage_text_<now_stage>", in file order.
  std::vector<MessData> m_texts;

  static void Describe(TypeInfo<StageController>& t);

  void OnCreate() override;

  // Every row of `csv` as written (short rows included); empty when `csv` is none.
  std::vector<std::vector<std::string>> ReadCSV() const;
  // The text for the current language: the first row whose Japanese text equals `text` exactly,
  // or `text` itself when there is none or the language is Japanese.
  std::string TranslateText(const std::string& text) const;

  // Builds m_texts from the two tables. A row with fewer than three fields (an empty line, a line
  // without commas) is not a translation and is left out.
  void LoadTexts();
};

}  // namespace pb
