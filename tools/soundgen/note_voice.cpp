/*
 * Turns one pitch of one note into a run of float samples. Render first works out what holds for
 * the whole note, such as envelope, glide, filter sweep and string length. It then goes sample by
 * sample through current frequency, waveform, optional track filter, and finally envelope and
 * velocity. The oscillator, noise and filter helpers carry state between samples, so those in use
 * must be stepped once per sample and in order. That state lives in locals of Render, so nothing
 * leaks from one note into the next.
 */
#include "soundgen/note_voice.h"

#include <algorithm>
#include <cmath>

namespace pb {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kCoefficientStride = 16;  // filter coefficients are refreshed this often during a sweep

// Deterministic white noise in [-1, 1].
class Noise {
 public:
  // Zero is replaced because a xorshift generator started at zero would return zero bits for good.
  explicit Noise(std::uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The state runs from 1 to 4294967295, which the division maps to just above 0 up to 2, and
    // the subtraction to -1 up to 1.
    return static_cast<double>(state_) / 2147483647.5 - 1.0;
  }

 private:
  std::uint32_t state_;
};

// Topology-preserving state-variable filter (trapezoidal integrators): stable under fast sweeps.
class Svf {
 public:
  // Changes the coefficients but leaves the integrators alone, so retuning in the middle of a note
  // does not restart the filter. The upper clamp (19845 Hz at 44.1 kHz) keeps tan() away from its
  // pole at half the sample rate.
  void Tune(double cutoff_hz, double q, int sample_rate) {
    double limited = std::clamp(cutoff_hz, 10.0, 0.45 * sample_rate);
    double g = std::tan(kTwoPi * 0.5 * limited / sample_rate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  // Advances the filter by one sample and computes the low, band and high outputs together; Out
  // then picks one without advancing anything. Tune must have run before, since the initial
  // coefficients let nothing through to the low and band outputs.
  void Process(double in) {
    double v3 = in - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    low_ = v2;
    band_ = v1;
    high_ = in - k_ * v1 - v2;
  }
  double Out(FilterKind kind) const {
    switch (kind) {
      case FilterKind::kLowPass: return low_;
      case FilterKind::kHighPass: return high_;
      case FilterKind::kBandPass: return k_ * band_;  // unity gain at the centre
      case FilterKind::kNone: break;
    }
    return low_;
  }

 private:
  double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
  double ic1_ = 0.0, ic2_ = 0.0;
  double low_ = 0.0, band_ = 0.0, high_ = 0.0;
};

// Band-limited step correction for a naive edge at phase 0 (polyBLEP): removes most aliasing of
// square and saw without tables.
double PolyBlep(double phase, double step) {
  // `step` is the phase advance per sample, so just the samples next to the edge are corrected.
  // With step 0.01, phase 0.995 gives t = -0.5 and +0.25, and phase 0.005 gives t = 0.5 and -0.25.
  if (phase < step) {
    double t = phase / step;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - step) {
    double t = (phase - 1.0) / step;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Brings any phase into [0, 1), negative ones too: -0.25 becomes 0.75, which the square needs for
// `p - duty_`.
double Wrap(double phase) { return phase - std::floor(phase); }

// A plain periodic oscillator; `phase` is in cycles.
class Oscillator {
 public:
  Oscillator(Waveform waveform, double duty, double phase) : waveform_(waveform), duty_(duty), phase_(phase) {}

  // Returns the value at the current phase and then advances. Adding up steps, instead of
  // computing phase from time, keeps the wave continuous while glide or vibrato changes `hz`.
  double Next(double hz, int sample_rate) {
    double step = std::min(hz / sample_rate, 0.5);
    double p = phase_;
    double out = 0.0;
    switch (waveform_) {
      // The quarter-cycle shift makes the triangle start at 0 instead of at its peak.
      case Waveform::kTriangle: out = 2.0 * std::abs(2.0 * Wrap(p + 0.25) - 1.0) - 1.0; break;
      case Waveform::kSaw: out = 2.0 * p - 1.0 - PolyBlep(p, step); break;
      case Waveform::kSquare:
        // The square rises at phase 0 and falls at `duty_`, so the same correction is added at the
        // first edge and subtracted at the second. Right on either edge the result is 0, halfway
        // between the levels.
        out = (p < duty_ ? 1.0 : -1.0) + PolyBlep(p, step) - PolyBlep(Wrap(p - duty_), step);
        break;
      default: out = std::sin(kTwoPi * p); break;
    }
    phase_ = Wrap(p + step);
    return out;
  }

 private:
  Waveform waveform_;
  double duty_;
  double phase_;
};

// Attack rises linearly, decay and release fall along a square curve (quick, then settling).
class Envelope {
 public:
  Envelope(const SoundRecipe::Track& track, long held, int sample_rate) : held_(held), sustain_(track.sustain) {
    double per_ms = sample_rate / 1000.0;
    attack_ = std::max(1.0, std::round(track.attack_ms * per_ms));
    attack_ = std::max(attack_, per_ms);  // at least 1 ms: an instant onset clicks
    decay_ = std::round(track.decay_ms * per_ms);
    // A release of at least 5 ms, even if the recipe asks for 0, keeps the end of a note from
    // being cut off abruptly.
    release_ = std::max(std::round(track.release_ms * per_ms), 5.0 * per_ms);
    // Must come after attack_, decay_ and sustain_ are set, as HeldLevel reads them. A note let go
    // during its attack releases from the level it had reached, so there is no jump.
    release_from_ = HeldLevel(static_cast<double>(held_));
  }

  // The fraction is dropped: the shortest release at 44.1 kHz is 220.5 samples and adds 220.
  long length() const { return held_ + static_cast<long>(release_); }

  double At(long k) const {
    if (k < held_) return HeldLevel(static_cast<double>(k));
    double t = std::min((k - held_) / release_, 1.0);
    return release_from_ * (1.0 - t) * (1.0 - t);
  }

 private:
  // Level while the note is held, `k` samples after the onset. With sustain 0.5, halfway through
  // the decay gives 0.5 + 0.5 × 0.25 = 0.625.
  double HeldLevel(double k) const {
    if (k < attack_) return k / attack_;
    // Also keeps a decay of 0 out of the division below.
    if (decay_ <= 0.0) return sustain_;
    double t = std::min((k - attack_) / decay_, 1.0);
    return sustain_ + (1.0 - sustain_) * (1.0 - t) * (1.0 - t);
  }

  long held_;
  double sustain_;
  double attack_ = 1.0, decay_ = 0.0, release_ = 1.0;
  double release_from_ = 0.0;
};

// One band-pass per vowel resonance. They run side by side on the same source, and each needs its
// own filter memory.
struct Formants {
  Svf f1, f2, f3;
};

}  // namespace

std::vector<float> NoteVoice::Render(const SoundRecipe::Track& track, const SoundRecipe::Note& note, double pitch_hz,
                                     double samples_per_beat, int sample_rate, std::uint32_t seed) {
  // At 120 bpm and 44.1 kHz a beat is 22050 samples, so a one-beat note with gate 0.5 is held for
  // 11025. The minimum of 1 keeps the divisions by `held` valid.
  const long held = std::max(1L, std::lround(note.length_beats * track.gate * samples_per_beat));
  const Envelope envelope(track, held, sample_rate);
  const long length = envelope.length();
  std::vector<float> out(static_cast<size_t>(length));

  Noise noise(seed);
  // A voice is a buzzy glottal source (a saw) shaped by the formant filters.
  const Waveform source_waveform = track.waveform == Waveform::kVoice ? Waveform::kSaw : track.waveform;
  Oscillator main_osc(source_waveform, track.duty, 0.0);
  // Starts at another point of the cycle, so the two oscillators do not begin the note in step.
  Oscillator detuned_osc(track.waveform, track.duty, 0.37);
  const bool is_detuned = track.detune_cents > 0.0;
  const double detune_factor = std::exp2(track.detune_cents / 1200.0);

  // Without a glide time of its own, the glide takes the whole held part.
  const double glide_samples = track.glide_ms > 0.0 ? track.glide_ms * sample_rate / 1000.0 : static_cast<double>(held);
  // Interpolating the logarithm makes the pitch move evenly in musical steps: for an octave (ratio
  // 2) the halfway factor is 2^0.5, about 1.414. A ratio of 1 gives 0, which means no glide.
  const double glide_log2 = std::log2(note.glide_ratio);
  const double vibrato_delay = track.vibrato_delay_ms * sample_rate / 1000.0;
  const double vibrato_fade = 0.15 * sample_rate;

  Svf filter;
  const bool is_filtered = track.filter != FilterKind::kNone;
  // The cutoff also moves evenly in octaves: 4000>500 gives -3, so halfway it stands at 4000 ×
  // 2^-1.5, about 1414 Hz.
  const double sweep_log2 = is_filtered ? std::log2(track.filter_to_hz / track.filter_from_hz) : 0.0;

  Formants formants;
  Svf drum_filter;
  if (track.waveform == Waveform::kHat) drum_filter.Tune(std::clamp(pitch_hz * 27.0, 2000.0, 16000.0), 0.8, sample_rate);
  if (track.waveform == Waveform::kSnare) drum_filter.Tune(1500.0, 0.7, sample_rate);

  // Karplus-Strong string: the output feeds back through a lossy two-tap average one period later.
  const double pluck_delay = std::max(2.0, sample_rate / pitch_hz - 0.5);
  // Lower strings ring longer: 220 Hz gives 1.6 s, 880 Hz gives 0.8 s, and 55 Hz would give 3.2 s
  // but is held to 3.
  const double pluck_seconds = std::clamp(1.6 * std::sqrt(220.0 / pitch_hz), 0.3, 3.0);
  // The loss for one trip round the string. After pitch_hz × pluck_seconds trips the product
  // reaches 0.001, a drop of 60 dB.
  const double pluck_loss = std::pow(0.001, 1.0 / (pitch_hz * pluck_seconds));
  std::vector<double> pluck_raw;  // the string before the envelope, which the feedback reads
  if (track.waveform == Waveform::kPluck) pluck_raw.resize(out.size());

  double fm_mod_phase = 0.0;
  double fm_car_phase = 0.0;
  double drum_phase = 0.0;
  double previous_excite = 0.0;
  double raw_energy = 0.0;

  for (long k = 0; k < length; ++k) {
    const double seconds = static_cast<double>(k) / sample_rate;
    double hz = pitch_hz;
    // Stopping at 1 holds the target pitch once the glide is over, through the release as well.
    if (glide_log2 != 0.0) hz *= std::exp2(glide_log2 * std::min(k / glide_samples, 1.0));
    if (track.vibrato_cents > 0.0 && k > vibrato_delay) {
      // Vibrato depth grows from 0 to full over 0.15 s after the delay, so the pitch does not jump
      // when it sets in.
      double depth = std::min((k - vibrato_delay) / vibrato_fade, 1.0) * track.vibrato_cents / 1200.0;
      hz *= std::exp2(depth * std::sin(kTwoPi * track.vibrato_hz * seconds));
    }

    double s = 0.0;
    switch (track.waveform) {
      case Waveform::kSine:
      case Waveform::kTriangle:
      case Waveform::kSquare:
      case Waveform::kSaw:
        s = main_osc.Next(hz, sample_rate);
        if (is_detuned) s = 0.6 * (s + detuned_osc.Next(hz * detune_factor, sample_rate));
        break;
      case Waveform::kNoise: s = noise.Next(); break;
      case Waveform::kBell:
      case Waveform::kKeys: {
        bool is_bell = track.waveform == Waveform::kBell;
        double ratio = is_bell ? 3.5 : 1.0;
        // The modulation index sets how many overtones are heard. It starts high and decays, so
        // the note is bright when struck and mellows: from 2.45 towards 0.25 for the bell, from
        // 1.75 towards 0.15 for the keys.
        double index = is_bell ? 2.2 * std::exp(-seconds / 0.35) + 0.25 : 1.6 * std::exp(-seconds / 0.5) + 0.15;
        s = std::sin(kTwoPi * fm_car_phase + index * std::sin(kTwoPi * fm_mod_phase));
        fm_car_phase = Wrap(fm_car_phase + hz / sample_rate);
        fm_mod_phase = Wrap(fm_mod_phase + hz * ratio / sample_rate);
        break;
      }
      case Waveform::kPluck: {
        // A softened noise burst one period long excites the string.
        double excite = 0.0;
        if (k < std::lround(pluck_delay)) {
          double white = noise.Next();
          excite = 0.5 * (white + previous_excite);
          previous_excite = white;
        }
        // The delay is seldom a whole number, so the string is read between samples. At 440 Hz and
        // 44.1 kHz the delay is about 99.73; the burst fills samples 0 to 99, and sample 100 reads
        // position 0.27, between samples 0 and 1.
        double position = static_cast<double>(k) - pluck_delay;
        double feedback = 0.0;
        if (position >= 0.0) {
          auto i = static_cast<size_t>(position);
          double frac = position - static_cast<double>(i);
          double a = pluck_raw[i];
          double b = pluck_raw[i + 1];  // i + 1 < k because the delay exceeds one sample
          double c = i >= 1 ? pluck_raw[i - 1] : 0.0;
          double here = a + (b - a) * frac;
          double before = c + (a - c) * frac;
          // Averaging two neighbouring points damps the high overtones on every trip, so the tone
          // darkens as it fades.
          feedback = pluck_loss * 0.5 * (here + before);
        }
        pluck_raw[static_cast<size_t>(k)] = excite * 0.5 + feedback;
        // The factor raises the output alone; the stored string stays unscaled, or the feedback
        // would grow.
        s = pluck_raw[static_cast<size_t>(k)] * 2.6;
        break;
      }
      case Waveform::kVoice: {
        double source = main_osc.Next(hz, sample_rate) * (1.0 - track.breath) + noise.Next() * track.breath * 1.5;
        // True at k = 0, so the formant filters are tuned before their first sample.
        if (k % kCoefficientStride == 0) {
          // The vowel glides over the held part; each formant keeps a fixed bandwidth.
          double t = std::min(static_cast<double>(k) / held, 1.0);
          auto centre = [t, &track](double from, double to) { return (from + (to - from) * t) * track.formant_scale; };
          double f1 = centre(track.vowel_from.f1, track.vowel_to.f1);
          double f2 = centre(track.vowel_from.f2, track.vowel_to.f2);
          double f3 = centre(track.vowel_from.f3, track.vowel_to.f3);
          // Q is centre over bandwidth, so dividing by a fixed width keeps that width as the vowel
          // moves: for 80 Hz, a centre of 800 gives Q 10 and 300 gives 3.75.
          formants.f1.Tune(f1, f1 / 80.0, sample_rate);
          formants.f2.Tune(f2, f2 / 100.0, sample_rate);
          formants.f3.Tune(f3, f3 / 140.0, sample_rate);
        }
        formants.f1.Process(source);
        formants.f2.Process(source);
        formants.f3.Process(source);
        s = formants.f1.Out(FilterKind::kBandPass) + 0.7 * formants.f2.Out(FilterKind::kBandPass) +
            0.35 * formants.f3.Out(FilterKind::kBandPass);
        break;
      }
      case Waveform::kKick: {
        // The drum starts at five times its pitch and drops fast: at 60 Hz it begins at 300 Hz and
        // is near 148 Hz after 25 ms.
        double sweep = hz * (1.0 + 4.0 * std::exp(-seconds / 0.025));
        s = std::sin(kTwoPi * drum_phase);
        drum_phase = Wrap(drum_phase + sweep / sample_rate);
        break;
      }
      case Waveform::kSnare: {
        double body = 2.0 * std::abs(2.0 * Wrap(drum_phase + 0.25) - 1.0) - 1.0;
        drum_phase = Wrap(drum_phase + hz * (1.0 + 0.5 * std::exp(-seconds / 0.02)) / sample_rate);
        drum_filter.Process(noise.Next());
        // The pitched body dies away within a few hundredths of a second, while the noise lasts as
        // long as the envelope lets it.
        s = 0.5 * body * std::exp(-seconds / 0.05) + 0.7 * drum_filter.Out(FilterKind::kHighPass);
        break;
      }
      case Waveform::kHat: {
        drum_filter.Process(noise.Next());
        s = 0.9 * drum_filter.Out(FilterKind::kHighPass);
        break;
      }
    }

    if (is_filtered) {
      if (k % kCoefficientStride == 0) {
        double t = std::min(static_cast<double>(k) / held, 1.0);
        filter.Tune(track.filter_from_hz * std::exp2(sweep_log2 * t), track.filter_q, sample_rate);
      }
      filter.Process(s);
      s = filter.Out(track.filter);
    }
    // Measured before envelope and velocity, so the levelling below evens out the formants without
    // undoing fades or accents.
    raw_energy += s * s;
    out[static_cast<size_t>(k)] = static_cast<float>(s * envelope.At(k) * note.velocity);
  }
  if (track.waveform == Waveform::kVoice && raw_energy > 0.0) {
    // How loud a formant filter rings depends on where the harmonics fall; level every syllable.
    constexpr double kVoiceRms = 0.4;
    // A note whose raw RMS is 0.1 is scaled by 4. The check for energy above 0 keeps this division
    // valid.
    double scale = kVoiceRms / std::sqrt(raw_energy / static_cast<double>(length));
    for (float& sample : out) sample = static_cast<float>(sample * scale);
  }
  return out;
}

}  // namespace pb
