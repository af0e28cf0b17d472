#pragma once
// The texts that scene data writes as lines of dialogue but that the game matches to do something
// else; every place that matches one uses these constants.
#include <string_view>

namespace pb::trigger_words {

// A line "Clear" or "GameOver" passed to the message box runs the stage's clear or game over
// number 0 instead of opening the box.
inline constexpr const char* kClear = "Clear";
inline constexpr const char* kGameOver = "GameOver";

// A walking object whose first message is the hero's cry plays its own start and stop sounds.
inline constexpr const char* kHeroCry = "うわぁぁ！勇者～！ちくしょぅ～";

// A line of the bird that holds one of these is said asleep (its sleepy voice).
inline constexpr const char* kAsleep[] = {"ZZZ", "ウトウト"};

// `text` is one of the two words that end the stage.
inline bool EndsStage(std::string_view text) { return text == kClear || text == kGameOver; }

}  // namespace pb::trigger_words
