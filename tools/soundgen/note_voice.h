#pragma once
// One sounding pitch of one note: oscillator, pitch glide and vibrato, per-note filter and envelope.
#include <cstdint>
#include <vector>

#include "soundgen/sound_recipe.h"

namespace pb {

class NoteVoice {
 public:
  // Renders `pitch_hz` of `note` as `track` plays it, from the onset to the end of the release:
  // the held part (length × gate) followed by the release. The first sample is silent so an onset
  // never clicks. Noise comes from `seed` only, so equal arguments give equal samples.
  static std::vector<float> Render(const SoundRecipe::Track& track, const SoundRecipe::Note& note, double pitch_hz,
                                   double samples_per_beat, int sample_rate, std::uint32_t seed);
};

}  // namespace pb
