#pragma once
// A parsed sound recipe: what RecipeParser produces and SoundRenderer consumes. All times are in
// beats (a beat is a quarter note at `tempo_bpm`); frequencies in Hz; levels are linear factors.
#include <string>
#include <vector>

namespace pb {

enum class Waveform { kSine, kTriangle, kSquare, kSaw, kNoise, kBell, kKeys, kPluck, kVoice, kKick, kSnare, kHat };
enum class FilterKind { kNone, kLowPass, kHighPass, kBandPass };

// Formant centres of a sung vowel, in Hz.
struct Vowel {
  double f1 = 800.0;
  double f2 = 1200.0;
  double f3 = 2800.0;
};

struct SoundRecipe {
  struct Note {
    double start_beats = 0.0;
    double length_beats = 0.0;
    std::vector<double> pitches_hz;  // one per chord member; a hit of an unpitched drum uses the track pitch
    double glide_ratio = 1.0;        // frequency factor reached by the end of the glide (1 = no glide)
    double velocity = 1.0;
    int line = 0;
  };

  struct Track {
    std::string name;
    int line = 0;  // where `track` stands
    Waveform waveform = Waveform::kSine;
    double duty = 0.5;  // square only: share of the period spent high
    double attack_ms = 5.0;
    double decay_ms = 120.0;
    double sustain = 0.7;
    double release_ms = 120.0;
    double volume = 0.5;
    double gate = 0.9;        // share of a note's length it is held before the release starts
    double glide_ms = 0.0;    // 0: a glide spans the whole held part of the note
    double vibrato_hz = 0.0;
    double vibrato_cents = 0.0;
    double vibrato_delay_ms = 0.0;
    double detune_cents = 0.0;  // > 0 adds a second oscillator this far above
    FilterKind filter = FilterKind::kNone;
    double filter_from_hz = 0.0;
    double filter_to_hz = 0.0;  // swept exponentially over the held part of each note
    double filter_q = 0.707;
    double echo_ms = 0.0;
    double echo_feedback = 0.0;
    double echo_mix = 0.5;
    Vowel vowel_from;
    Vowel vowel_to;
    double formant_scale = 1.0;
    double breath = 0.0;  // voice only: share of noise in the source
    double hit_hz = 261.6255653005986;  // pitch of an `x` hit
    std::vector<Note> notes;
    double length_beats = 0.0;
  };

  std::string source;
  double tempo_bpm = 120.0;
  bool is_loop = false;
  double loop_beats = 0.0;  // loops only: every track fills exactly this many beats
  double gain = 1.0;
  double reverb_mix = 0.0;
  double reverb_room = 0.5;  // 0 small .. 1 large
  std::vector<Track> tracks;
};

}  // namespace pb
