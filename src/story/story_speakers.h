#pragma once
// The story speakers: exact Japanese speaker name -> portrait folder and voice blip. Names are
// compared code point by code point; three of them are stored with a separate combining voiced
// sound mark (U+3099), and their precomposed spellings are different names that are not here.
#include <string>
#include <string_view>

namespace pb {

struct StorySpeaker {
  std::string_view name;
  std::string_view folder;  // first part of the portrait's resource path, with its '/'
  int voice = 0;            // SE number of the voice blip; kNoVoice for item pictures
};

inline constexpr int kNoVoice = -1;
// The name under which item pictures are asked for (folder "item/", no voice).
inline constexpr std::string_view kItemSpeakerName = "item";
// The voice blip of a line whose speaker is empty, unknown or several names in one field.
inline constexpr int kUnknownSpeakerVoice = 22;

// The table entry of `name`, or nullptr.
const StorySpeaker* FindStorySpeaker(std::string_view name);

// The expression shown when a speaker is asked for by name alone: "2" for ドゥ, "3" for サンク and
// トワ, "5" for カトル, "6" for シス, "1" for every other name.
std::string DefaultStoryExpression(std::string_view name);

}  // namespace pb
