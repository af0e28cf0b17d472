/*
 * Holds the fixed table of speakers, searched from the start by exact name, and a separate rule
 * that gives a speaker's default expression.
 */
#include "story/story_speakers.h"

#include <array>

namespace pb {
namespace {

// ジャルジー, シュゼット and ブールドロ are written with U+3099 (UTF-8 E3 82 99) after the base kana.
constexpr std::array<StorySpeaker, 24> kSpeakers = {{
    {"グラニテ", "guranite/", 23},
    {"シブースト", "sibu/", 22},
    {"ドレッセ", "dresse/", 56},
    {"ギモーブ", "blancmanger/", 51},
    {"オランジェッタ", "oran/", 49},
    {"ヴォロヴァン", "volovan/", 47},
    {"ブラマンジェ", "bura/", 51},
    {"スフレ", "suhure/", 57},
    {"ヴェラヴェッカ", "velavecca/", 46},
    {"\xE3\x82\xB7\xE3\x82\x99\xE3\x83\xA3\xE3\x83\xAB\xE3\x82\xB7\xE3\x82\x99\xE3\x83\xBC", "jal/", 60},
    {"シャルロット", "shall/", 55},
    {"ユヌ", "yunu/", 22},
    {"ドゥ", "do/", 22},
    {"サンク", "sanc/", 22},
    {"トワ", "towa/", 22},
    {"カトル", "katoru/", 22},
    {"シス", "sisu/", 22},
    {"子供たち", "kodomo/", 22},
    {"魔法使い", "syuzet/", 54},
    {"\xE3\x82\xB7\xE3\x83\xA5\xE3\x82\xBB\xE3\x82\x99\xE3\x83\x83\xE3\x83\x88", "syuzet/", 54},
    {"\xE3\x83\x95\xE3\x82\x99\xE3\x83\xBC\xE3\x83\xAB\xE3\x83\x88\xE3\x82\x99\xE3\x83\xAD", "puldoro/", 58},
    {"勇者", "san/", 22},
    {"サン", "san/", 22},
    {kItemSpeakerName, "item/", kNoVoice},
}};

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed. A field holding several names matches no entry and gives nullptr.
const StorySpeaker* FindStorySpeaker(std::string_view name) {
  for (const StorySpeaker& speaker : kSpeakers) {
    if (speaker.name == name) return &speaker;
  }
  return nullptr;
}

std::string DefaultStoryExpression(std::string_view name) {
  // These names are compared as literals, not looked up in kSpeakers; a name respelt in the table
  // has to be respelt here as well.
  if (name == "ドゥ") return "2";
  if (name == "サンク" || name == "トワ") return "3";
  if (name == "カトル") return "5";
  if (name == "シス") return "6";
  return "1";
}

}  // namespace pb
