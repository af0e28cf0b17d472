#include "services/menu_text_table.h"

#include "platform/engine/table_text.h"
#include "services/data_manager.h"

namespace pb {
namespace {

// Fields of one line: commas inside double quotes do not split, and a field wholly in quotes
// loses them. A quote inside a field that does not start with one is kept as it stands.
std::vector<std::string> ReadFields(std::string_view raw) {
  const std::string line = ReplaceAll(raw, kYenLineBreak, "\n");
  std::vector<std::string> fields(1);
  bool is_quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && fields.back().empty() && !is_quoted) {
      is_quoted = true;
    } else if (c == '"' && is_quoted && (i + 1 == line.size() || line[i + 1] == ',')) {
      is_quoted = false;
    } else if (c == ',' && !is_quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

MenuTextTable MenuTextTable::FromText(std::string_view text) {
  MenuTextTable table;
  for (const auto& fields : ReadTableRows(text, ReadFields))
    if (fields.size() >= 3) table.rows_.push_back({fields[0], fields[1], fields[2]});
  return table;
}

MenuTextTable MenuTextTable::Load(const Resources& resources, std::string_view name) {
  const std::optional<std::string> text = resources.LoadText(name);
  return text ? FromText(*text) : MenuTextTable{};
}

std::string MenuTextTable::Translate(const std::string& japanese, int language) const {
  if (language != kLanguageChinese && language != kLanguageEnglish) return japanese;
  for (const auto& row : rows_) {
    if (row[0] != japanese) continue;
    const std::string& translated = language == kLanguageChinese ? row[1] : row[2];
    return translated.empty() ? japanese : translated;
  }
  return japanese;
}

}  // namespace pb
