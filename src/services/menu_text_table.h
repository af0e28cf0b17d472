#pragma once
// MenuTextTable: the translations of a screen outside the stages (the story select: its dialogs,
// the characters' names, the episode titles), kept in a text table like the stages' own:
// content/text/<name>.csv, one row per text, Japanese, Chinese (Traditional) and English.
//
// Rows are read the way the stage tables are written: '#' starts a comment line, "¥n" is a line
// break, a field wholly in double quotes may hold commas and loses its quotes. Fields after the
// third are ignored; a row with fewer than three fields is skipped.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/resources.h"

namespace pb {

class MenuTextTable {
 public:
  MenuTextTable() = default;
  // The rows of text resource `name`; a table that is missing reads as empty (every text then
  // stays Japanese, as a text without a row does).
  static MenuTextTable Load(const Resources& resources, std::string_view name);
  static MenuTextTable FromText(std::string_view text);

  // `japanese` in display language `language` (1 Chinese, 2 English). Any other language, a text
  // without a row and a row whose translation is empty give `japanese` unchanged.
  std::string Translate(const std::string& japanese, int language) const;

  size_t size() const { return rows_.size(); }

 private:
  std::vector<std::array<std::string, 3>> rows_;
};

}  // namespace pb
