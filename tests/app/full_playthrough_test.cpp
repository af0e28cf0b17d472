// The full playthrough in Chinese and English: the whole game plays, and no Japanese text from the
// tables or scripts reaches the screen (Japanese runs as its own walkthrough test).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace pb {
namespace {

bool HasKana(const std::string& text) {
  // Hiragana and katakana are U+3040..U+30FF: UTF-8 E3 81 80 .. E3 83 BF.
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    auto b0 = static_cast<unsigned char>(text[i]), b1 = static_cast<unsigned char>(text[i + 1]);
    if (b0 == 0xE3 && (b1 == 0x81 || b1 == 0x82 || b1 == 0x83)) {
      if (b1 == 0x83 && static_cast<unsigned char>(text[i + 2]) == 0xBB) continue;  // ・ is shared punctuation
      return true;
    }
  }
  return false;
}

bool HasCjk(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0xE3 && c <= 0xE9) return true;  // kana, CJK punctuation and ideographs start with these bytes
  return false;
}

struct Language {
  const char* code;
  bool (*is_untranslated)(const std::string&);
};

class FullPlaythroughTest : public testing::TestWithParam<Language> {};

TEST_P(FullPlaythroughTest, PlaysTheWholeGameWithNoJapaneseOnScreen) {
  const std::string script = std::string(PB_SOURCE_DIR) + "/content/walkthroughs/full_playthrough.json";
  const std::string trace = (std::filesystem::temp_directory_path() /
                             ("pb-full-" + std::string(GetParam().code) + "-" + std::to_string(::getpid()) + ".trace")).string();
  const std::string command = std::string("\"") + PB_EXECUTABLE + "\" --headless --lang " + GetParam().code +
                              " --script \"" + script + "\" --trace \"" + trace + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(trace);
  int shown = 0;
  for (std::string line; std::getline(in, line);) {
    auto event = nlohmann::json::parse(line);
    const std::string name = event.value("event", "");
    if (name != "message" && name != "story_line") continue;
    const std::string text = event.value("text", "");
    ++shown;
    EXPECT_FALSE(GetParam().is_untranslated(text)) << name << " at frame " << event["frame"] << ": " << text;
  }
  std::filesystem::remove(trace);
  EXPECT_GT(shown, 200) << "the playthrough shows the game's lines";
}

INSTANTIATE_TEST_SUITE_P(Languages, FullPlaythroughTest,
                         testing::Values(Language{"zh-TW", HasKana}, Language{"en", HasCjk}),
                         [](const auto& info) { return std::string(info.param.code) == "en" ? "English" : "Chinese"; });

}  // namespace
}  // namespace pb
