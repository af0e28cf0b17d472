#pragma once
// SpeakerTable: who speaks, with which portrait and which voice blip, read from
// content/text/speakers.json (the one place these live). Two lists, because the two players name
// their speakers differently:
//   - the message box (stage lines) names a portrait ("Galette_smile"); its voice is the first rule
//     of `message_voices` whose `equals` is the whole name or whose `contains` occurs in it;
//   - story scripts name a speaker in Japanese, compared code point by code point with
//     `story_speakers` (three names there carry a separate combining voiced sound mark, U+3099, and
//     their precomposed spellings are other names, not in the table).
// The file is read once per Resources (Resources::Cached) and served from there to every caller.
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/resources.h"
#include "platform/engine/type_info.h"

namespace pb {

inline constexpr int kNoVoice = -1;
// The name under which story scripts ask for item pictures (folder "item/", no voice).
inline constexpr std::string_view kItemSpeakerName = "item";

struct StorySpeaker {
  std::string name;               // exact Japanese name of a script's speaker column
  std::string folder;             // first part of the portrait's resource path, with its '/'
  int voice = kNoVoice;           // SE number of the voice blip; kNoVoice for item pictures
  std::string expression = "1";   // shown when the speaker is asked for by name alone

  static void Describe(TypeInfo<StorySpeaker>& t);
};

struct PortraitVoice {
  std::string equals;    // the whole portrait name, or
  std::string contains;  // a part of it
  int voice = 0;
  // For the bird: the voice while the box shows it sleeping (a sleep word in the shown text).
  int asleep_voice = kNoVoice;

  static void Describe(TypeInfo<PortraitVoice>& t);
};

struct SpeakerTableFile {
  std::string default_portrait;                // the message box's portrait for an empty name
  std::vector<PortraitVoice> message_voices;   // tested in order; no match plays 0
  std::vector<StorySpeaker> story_speakers;
  int story_unknown_voice = 0;                 // a line whose speaker is empty, unknown or several names
  std::string story_default_expression = "1";  // for a name that is not in the table

  static void Describe(TypeInfo<SpeakerTableFile>& t);
};

class SpeakerTable {
 public:
  static constexpr const char* kFile = "text/speakers.json";

  // The table of `resources`' content, read on first use. Throws LoadError naming the file and the
  // field when it is missing or wrong.
  static const SpeakerTable& Of(const Resources& resources);
  // `text` is the file's content; `file` names it in errors.
  static SpeakerTable FromText(const std::string& text, const std::string& file, const Resources& resources);

  const std::string& default_portrait() const { return file_.default_portrait; }
  // The message box's voice blip for portrait name `chara`; `is_asleep` picks the bird's sleeping
  // voice. 0 when no rule matches.
  int MessageVoice(const std::string& chara, bool is_asleep) const;

  // The story table's entry of `name`, or nullptr.
  const StorySpeaker* FindStorySpeaker(std::string_view name) const;
  // The expression shown when `name` is asked for without one.
  const std::string& DefaultStoryExpression(std::string_view name) const;
  int story_unknown_voice() const { return file_.story_unknown_voice; }

  const SpeakerTableFile& file() const { return file_; }

 private:
  SpeakerTableFile file_;
};

}  // namespace pb
