/*
 * Reads the speaker file into a record, checks it, and answers lookups of voices and expressions
 * from it. Of loads and caches the table per Resources, and FromText does the parsing and the
 * checks that the lookups rely on. Portrait names are matched by ordered rules, story names by
 * exact comparison. A failed load throws, while a name that is not found gets a fallback value or
 * nullptr.
 */
#include "services/speaker_table.h"

#include "platform/engine/record_reader.h"
#include "platform/base/json_text.h"

namespace pb {

void StorySpeaker::Describe(TypeInfo<StorySpeaker>& t) {
  t.Field("name", &StorySpeaker::name)
      .Field("folder", &StorySpeaker::folder)
      .Field("voice", &StorySpeaker::voice, ValueKind::kSoundEffect)
      .Field("expression", &StorySpeaker::expression);
}

void PortraitVoice::Describe(TypeInfo<PortraitVoice>& t) {
  t.Field("equals", &PortraitVoice::equals)
      .Field("contains", &PortraitVoice::contains)
      .Field("voice", &PortraitVoice::voice, ValueKind::kSoundEffect)
      .Field("asleep_voice", &PortraitVoice::asleep_voice, ValueKind::kSoundEffect);
}

void SpeakerTableFile::Describe(TypeInfo<SpeakerTableFile>& t) {
  t.Field("default_portrait", &SpeakerTableFile::default_portrait, ValueKind::kSpeaker)
      .Field("message_voices", &SpeakerTableFile::message_voices)
      .Field("story_speakers", &SpeakerTableFile::story_speakers)
      .Field("story_unknown_voice", &SpeakerTableFile::story_unknown_voice, ValueKind::kSoundEffect)
      .Field("story_default_expression", &SpeakerTableFile::story_default_expression);
}

const SpeakerTable& SpeakerTable::Of(const Resources& resources) {
  return resources.Cached<SpeakerTable>(kFile, [&resources] {
    auto file = resources.FindFile(kFile);
    // A file that is not found and one that cannot be read both end as an empty optional and share
    // one error.
    auto text = file ? Resources::ReadFile(*file) : std::nullopt;
    if (!text) throw LoadError(std::string(kFile) + ": cannot be read");
    return FromText(*text, kFile, resources);
  });
}

SpeakerTable SpeakerTable::FromText(const std::string& text, const std::string& file, const Resources& resources) {
  SpeakerTable table;
  table.file_ = ReadRecord<SpeakerTableFile>(ParseJsonText(text, file), file, resources);
  for (size_t i = 0; i < table.file_.message_voices.size(); ++i) {
    const PortraitVoice& rule = table.file_.message_voices[i];
    // The two sides are equal when both fields are empty or both are filled, and either is an
    // error. An empty `contains` must not get through, because find would match it in every name.
    if (rule.equals.empty() == rule.contains.empty())
      throw LoadError(file + ": message_voices: [" + std::to_string(i) + "]: give one of \"equals\" and \"contains\"");
  }
  // An empty speaker name is refused here, so looking one up gives nullptr and not an entry.
  for (size_t i = 0; i < table.file_.story_speakers.size(); ++i)
    if (table.file_.story_speakers[i].name.empty() || table.file_.story_speakers[i].folder.empty())
      throw LoadError(file + ": story_speakers: [" + std::to_string(i) + "]: a speaker needs its \"name\" and \"folder\"");
  return table;
}

int SpeakerTable::MessageVoice(const std::string& chara, bool is_asleep) const {
  // The first match ends the search, so order matters: a rule that contains "Galette" placed
  // before one that equals "Galette_smile" would hide it.
  for (const PortraitVoice& rule : file_.message_voices) {
    const bool matches = rule.equals.empty() ? chara.find(rule.contains) != std::string::npos : chara == rule.equals;
    // A rule without a sleeping voice keeps its normal voice even when `is_asleep` is true.
    if (matches) return is_asleep && rule.asleep_voice != kNoVoice ? rule.asleep_voice : rule.voice;
  }
  return 0;
}

// Returns a pointer into the table, good only as long as the table lives. If a name is listed
// twice, the first entry is used.
const StorySpeaker* SpeakerTable::FindStorySpeaker(std::string_view name) const {
  for (const StorySpeaker& speaker : file_.story_speakers)
    if (speaker.name == name) return &speaker;
  return nullptr;
}

const std::string& SpeakerTable::DefaultStoryExpression(std::string_view name) const {
  const StorySpeaker* speaker = FindStorySpeaker(name);
  // Both branches name strings stored in the table, so the returned reference does not point at a
  // temporary.
  return speaker ? speaker->expression : file_.story_default_expression;
}

}  // namespace pb
