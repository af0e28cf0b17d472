#pragma once
// Turns a parsed recipe into mono samples: mixes every note of every track, adds each track's echo
// and the recipe's reverb, then applies the gain and a soft limiter.
#include <cstdint>
#include <vector>

#include "soundgen/sound_recipe.h"

namespace pb {

class SoundRenderer {
 public:
  static constexpr int kSampleRate = 44100;

  explicit SoundRenderer(int sample_rate = kSampleRate);

  // Samples in [-1, 1]; equal recipes give equal samples.
  // A loop lasts exactly its beats (rounded to a whole sample) and is circular: whatever rings past
  // its end (releases, echoes, reverb) continues at its start, so repeating it has no seam.
  // A one-shot lasts until its last release ends, plus echo and reverb tails down to silence.
  std::vector<float> Render(const SoundRecipe& recipe) const;

  // Rounds to 16-bit signed samples.
  static std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples);

  int sample_rate() const { return sample_rate_; }

 private:
  int sample_rate_;
};

}  // namespace pb
