/*
 * Turns a parsed recipe into mono samples. Each pitch of each note is rendered as its own voice
 * and summed into a per-track bus, which gets its echo and is then added to the mix at the track's
 * volume. Reverb runs once over the finished mix, and gain and the soft limiter come last. Loops
 * keep a fixed length and wrap their tails round to the start, while one-shots grow to fit and
 * have the tail trimmed. ToPcm16 is a separate step for 16-bit output.
 */
#include "soundgen/sound_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "soundgen/note_voice.h"

namespace pb {
namespace {

constexpr double kTailFloor = 1e-3;          // -60 dB: where a one-shot's echo or reverb tail ends
constexpr double kTailFadeSeconds = 0.03;    // the tail's last stretch fades out instead of stopping
constexpr double kEchoFloor = 1e-5;         // an echo repeat below this level is dropped
// Caps each Extend call separately, so a track's echo tail and the mix's reverb tail can add up to
// more than this.
constexpr double kLongestTailSeconds = 4.0;

// Mix bus. A loop bus is circular: writing past its end continues at its start. A one-shot bus
// grows to hold whatever is written.
class Bus {
 public:
  Bus(bool is_loop, size_t length) : is_loop_(is_loop), samples_(length, 0.0) {}

  void Add(size_t at, const std::vector<float>& voice, double scale) {
    if (is_loop_) {
      size_t n = samples_.size();
      // With a 10-sample loop, a 5-sample voice at 8 lands on 8, 9, 0, 1, 2. A voice longer than
      // the loop keeps wrapping and overlaps itself. The modulo needs a non-empty bus, which
      // Render ensures for loops.
      size_t i = at % n;
      for (float sample : voice) {
        samples_[i] += sample * scale;
        if (++i == n) i = 0;
      }
      return;
    }
    if (samples_.size() < at + voice.size()) samples_.resize(at + voice.size(), 0.0);
    for (size_t k = 0; k < voice.size(); ++k) samples_[at + k] += voice[k] * scale;
  }

  void Extend(size_t extra) {
    if (!is_loop_) samples_.resize(samples_.size() + extra, 0.0);
  }

  bool is_loop() const { return is_loop_; }
  std::vector<double>& samples() { return samples_; }
  const std::vector<double>& samples() const { return samples_; }

 private:
  bool is_loop_;
  std::vector<double> samples_;
};

// Passes a recursive filter must run around a loop before its state is the steady one: the tail
// left from the pass before has decayed below kEchoFloor.
int WarmPasses(double feedback, double delay_samples, size_t loop_length) {
  // Feedback must stay below 1 so that its logarithm is negative and the pass count finite.
  // Feedback 0.5 with a delay of 11025 samples in an 88200-sample loop needs 16.6 repeats, about
  // 2.08 loop lengths, hence 1 + 3 = 4 passes.
  if (feedback <= 0.0) return 1;
  double repeats = std::log(kEchoFloor) / std::log(feedback);
  return 1 + static_cast<int>(std::ceil(repeats * delay_samples / static_cast<double>(loop_length)));
}

// Feedback echo: wet[n] = dry[n - d] + feedback × wet[n - d], added at `mix`.
void ApplyEcho(Bus& bus, const SoundRecipe::Track& track, int sample_rate) {
  auto delay = static_cast<size_t>(std::lround(track.echo_ms * sample_rate / 1000.0));
  if (!bus.is_loop()) {
    // Without feedback there is a single repeat, so one delay of extra room is enough. At feedback
    // 0.5 it takes 17 repeats; with 250 ms each that is 4.25 s, which the cap cuts to 4 s.
    double repeats = track.echo_feedback > 0.0 ? std::log(kEchoFloor) / std::log(track.echo_feedback) : 1.0;
    double tail = std::min(std::ceil(repeats) * static_cast<double>(delay), kLongestTailSeconds * sample_rate);
    bus.Extend(static_cast<size_t>(tail));
  }
  std::vector<double>& dry = bus.samples();
  // Read after Extend, so the one-shot's tail is processed too.
  const size_t n = dry.size();
  std::vector<double> wet(n, 0.0);
  int passes = bus.is_loop() ? WarmPasses(track.echo_feedback, static_cast<double>(delay), n) : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t i = 0; i < n; ++i) {
      if (bus.is_loop()) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero, and delay
        // % n handles a delay longer than the loop: n = 100, delay = 250, i = 10 reads 60. In
        // later passes, indexes before the delay pick up the echo left at the loop's end by the
        // previous pass.
        size_t from = (i + n - delay % n) % n;
        wet[i] = dry[from] + track.echo_feedback * wet[from];
      } else if (i >= delay) {
        wet[i] = dry[i - delay] + track.echo_feedback * wet[i - delay];
      }
    }
  }
  for (size_t i = 0; i < n; ++i) dry[i] += wet[i] * track.echo_mix;
}

// Schroeder reverb (parallel damped combs into series allpasses), mono.
class Reverb {
 public:
  Reverb(double room, int sample_rate) {
    static constexpr std::array<int, 6> kComb = {1557, 1617, 1491, 1422, 1277, 1116};
    static constexpr std::array<int, 3> kAllpass = {556, 441, 341};
    // Room size stretches only the combs, from 0.6 times their length at room 0 to 1.2 times at
    // room 1; the allpasses follow the sample rate alone.
    double scale = sample_rate / 44100.0 * (0.6 + 0.6 * room);
    feedback_ = 0.72 + 0.2 * room;
    for (size_t i = 0; i < kComb.size(); ++i) combs_[i].line.assign(static_cast<size_t>(kComb[i] * scale), 0.0);
    for (size_t i = 0; i < kAllpass.size(); ++i) {
      allpasses_[i].line.assign(static_cast<size_t>(kAllpass[i] * sample_rate / 44100.0), 0.0);
    }
  }

  double feedback() const { return feedback_; }
  // Comb 1 has the largest entry in kComb (1617); change this index if that table is reordered.
  double longest_delay() const { return static_cast<double>(combs_[1].line.size()); }

  double Process(double in) {
    double sum = 0.0;
    for (auto& comb : combs_) {
      double out = comb.line[comb.pos];
      // The two weights add up to 1, so the low-pass takes treble out of each round trip without
      // raising the loop gain above feedback_, which is 0.72 to 0.92 for rooms 0 to 1.
      comb.damped = out * 0.7 + comb.damped * 0.3;
      comb.line[comb.pos] = in + comb.damped * feedback_;
      if (++comb.pos == comb.line.size()) comb.pos = 0;
      sum += out;
    }
    double out = sum / static_cast<double>(combs_.size());
    for (auto& allpass : allpasses_) {
      double buffered = allpass.line[allpass.pos];
      allpass.line[allpass.pos] = out + buffered * 0.5;
      if (++allpass.pos == allpass.line.size()) allpass.pos = 0;
      out = buffered - out * 0.5;
    }
    return out;
  }

 private:
  struct Line {
    std::vector<double> line;
    size_t pos = 0;
    double damped = 0.0;
  };
  double feedback_ = 0.8;
  std::array<Line, 6> combs_;
  std::array<Line, 3> allpasses_;
};

void ApplyReverb(Bus& bus, double mix, double room, int sample_rate) {
  Reverb reverb(room, sample_rate);
  if (!bus.is_loop()) {
    // Room 0.5 at 44100 Hz gives feedback 0.82 and a longest comb of 1455 samples, so about 58
    // repeats or 1.9 s of tail.
    double repeats = std::log(kEchoFloor) / std::log(reverb.feedback());
    bus.Extend(static_cast<size_t>(std::min(repeats * reverb.longest_delay(), kLongestTailSeconds * sample_rate)));
  }
  std::vector<double>& dry = bus.samples();
  const size_t n = dry.size();
  std::vector<double> wet(n, 0.0);
  int passes = bus.is_loop() ? WarmPasses(reverb.feedback(), reverb.longest_delay(), n) : 1;
  for (int pass = 0; pass < passes; ++pass) {
    // The reverb keeps its delay lines between passes while wet is overwritten, so only the last,
    // settled pass is heard.
    for (size_t i = 0; i < n; ++i) wet[i] = reverb.Process(dry[i]);
  }
  for (size_t i = 0; i < n; ++i) dry[i] = dry[i] * (1.0 - 0.3 * mix) + wet[i] * mix * 2.0;
}

// Identity up to the knee, then a tanh curve that never exceeds 1 and keeps the slope continuous.
double SoftLimit(double x) {
  constexpr double kKnee = 0.85;
  double magnitude = std::abs(x);
  if (magnitude <= kKnee) return x;
  // The tanh has slope 1 at the knee, matching the straight part. An input of 1.0 gives over = 1
  // and comes out at about 0.964.
  double over = (magnitude - kKnee) / (1.0 - kKnee);
  return std::copysign(kKnee + (1.0 - kKnee) * std::tanh(over), x);
}

// FNV-style hash of the three indexes. It depends on position alone, so a recipe gets the same
// seeds on every render, but inserting a track or note changes the seeds of those after it.
std::uint32_t Seed(size_t track, size_t note, size_t pitch) {
  std::uint32_t h = 2166136261u;
  for (size_t value : {track, note, pitch}) {
    h = (h ^ static_cast<std::uint32_t>(value)) * 16777619u;
    h ^= h >> 15;
  }
  return h;
}

}  // namespace

SoundRenderer::SoundRenderer(int sample_rate) : sample_rate_(sample_rate) {}

std::vector<float> SoundRenderer::Render(const SoundRecipe& recipe) const {
  const double samples_per_beat = sample_rate_ * 60.0 / recipe.tempo_bpm;
  const size_t loop_length =
      recipe.is_loop ? static_cast<size_t>(std::max(1L, std::lround(recipe.loop_beats * samples_per_beat))) : 0;

  Bus mix(recipe.is_loop, loop_length);
  size_t dry_end = 0;
  for (size_t t = 0; t < recipe.tracks.size(); ++t) {
    const SoundRecipe::Track& track = recipe.tracks[t];
    Bus bus(recipe.is_loop, loop_length);
    for (size_t n = 0; n < track.notes.size(); ++n) {
      const SoundRecipe::Note& note = track.notes[n];
      // Rounded from the absolute beat, so rounding errors don't build up from note to note. At
      // 120 bpm and 44100 Hz, beat 1.5 starts at sample 33075.
      const auto start = static_cast<size_t>(std::lround(note.start_beats * samples_per_beat));
      // Keeps a chord's power close to a single note's: four pitches are each scaled by 0.5.
      const double chord_scale = 1.0 / std::sqrt(static_cast<double>(note.pitches_hz.size()));
      for (size_t p = 0; p < note.pitches_hz.size(); ++p) {
        std::vector<float> voice =
            NoteVoice::Render(track, note, note.pitches_hz[p], samples_per_beat, sample_rate_, Seed(t, n, p));
        // Marks where the last dry voice ends; the one-shot trim below must not go before it.
        dry_end = std::max(dry_end, start + voice.size());
        bus.Add(start, voice, chord_scale);
      }
    }
    if (track.echo_ms > 0.0 && track.echo_mix > 0.0) ApplyEcho(bus, track, sample_rate_);
    std::vector<float> track_mix(bus.samples().begin(), bus.samples().end());
    mix.Add(0, track_mix, track.volume);
  }
  if (recipe.reverb_mix > 0.0) ApplyReverb(mix, recipe.reverb_mix, recipe.reverb_room, sample_rate_);

  std::vector<double>& samples = mix.samples();
  if (!recipe.is_loop) {
    // Echo and reverb tails end where they fall below -60 dB, with a short fade; the notes
    // themselves are never cut.
    size_t end = samples.size();
    while (end > dry_end && std::abs(samples[end - 1] * recipe.gain) < kTailFloor) --end;
    samples.resize(end);
    // The mix holds every voice in full, so end is at least dry_end and the unsigned difference
    // can't wrap. The fade stays within the tail and brings the final sample to zero.
    auto fade = std::min(end - dry_end, static_cast<size_t>(kTailFadeSeconds * sample_rate_));
    for (size_t i = 0; i < fade; ++i) samples[end - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
  }
  std::vector<float> out(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<float>(SoftLimit(samples[i] * recipe.gain));
  return out;
}

std::vector<std::int16_t> SoundRenderer::ToPcm16(const std::vector<float>& samples) {
  std::vector<std::int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // Scaling by 32767 on both sides keeps the range symmetric, so -1.0 becomes -32767 and -32768
    // is not produced.
    double scaled = std::clamp(static_cast<double>(samples[i]), -1.0, 1.0) * 32767.0;
    pcm[i] = static_cast<std::int16_t>(std::lround(scaled));
  }
  return pcm;
}

}  // namespace pb
