/*
 * Watches the story's message text and calls NextStory once a line has stood for its reading time.
 * OnUpdate adds up the time in waited_ and starts again when the text differs from line_ or
 * something holds the line up. ReadingSeconds derives the time needed from the text.
 */
#include "story/story_auto_advance.h"

#include "platform/engine/engine.h"
#include "services/options_manager.h"

namespace pb {

namespace {
constexpr double kPauseSeconds = 1.5;
constexpr double kSecondsPerWideLetter = 0.09;
constexpr double kSecondsPerNarrowLetter = 0.035;
}  // namespace

void StoryAutoAdvance::Describe(TypeInfo<StoryAutoAdvance>& t) {
  t.Field("controller", &StoryAutoAdvance::controller).Field("reveal", &StoryAutoAdvance::reveal);
}

double StoryAutoAdvance::ReadingSeconds(const std::string& text) {
  // Two Latin letters give 1.5 + 2 x 0.035 = 1.57 s, one kana 1.59 s.
  double seconds = kPauseSeconds;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) continue;  // continues a character
    // Three- and four-byte characters are kana, ideographs and full-width punctuation.
    seconds += byte >= 0xE0 ? kSecondsPerWideLetter : byte == '\n' ? 0 : kSecondsPerNarrowLetter;
  }
  return seconds;
}

void StoryAutoAdvance::OnUpdate(double dt) {
  StoryController* story = controller.Get();
  if (!story || !OptionsManager::Current(engine()).auto_advance || story->scene_load) return;
  const Text* message = story->message.Get();
  const std::string shown = message ? message->text : std::string();
  if (shown != line_) {
    line_ = shown;
    waited_ = 0;
  }
  const GameObject* choices = story->selection_objs.empty() ? nullptr : story->selection_objs[0].Get();
  const GameObject* blackout = story->anten.Get();
  const bool is_reading_log = story->log_page != static_cast<int>(story->log_data.size()) - 1;
  if (line_.empty() || (choices && choices->is_active_self()) || (blackout && blackout->is_active_self()) ||
      is_reading_log || (reveal && reveal->IsTyping())) {
    // The wait starts over instead of pausing, so the line gets its full reading time after the
    // hold-up.
    waited_ = 0;
    return;
  }
  waited_ += dt;
  // The small margin absorbs rounding in the summed frame times, which could cost one more frame.
  if (waited_ + 1e-9 < ReadingSeconds(line_)) return;
  waited_ = 0;
  // Forgetting the line makes the next one count as new even if its words are the same.
  line_.clear();
  engine().trace().Emit("auto_advance");
  story->NextStory();
}

}  // namespace pb
