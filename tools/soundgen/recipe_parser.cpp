/*
 * Turns recipe text into a SoundRecipe, or throws a RecipeError at the first mistake with the line
 * it was found on. Parser::Run feeds the text line by line to ParseLine, which sends each line to
 * the header, track, setting or note code by its first word. Header values must precede the first
 * track, because note lengths in milliseconds and loop filling depend on them. A track is built in
 * track_ and moves into the recipe when the next one starts or the text ends. Groups and short
 * loop tracks are written out as copied notes, so the result contains no repeats.
 */
#include "soundgen/recipe_parser.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "soundgen/recipe_error.h"

namespace pb {
namespace {

// Lengths such as a triplet eighth (a third of a beat) are not exact in binary, so sums of beats
// are compared with this much slack.
constexpr double kBeatTolerance = 1e-6;
constexpr double kLongestSeconds = 60.0;
constexpr size_t kMostNotes = 10000;  // per track, after repeats

// Splits a line into words. A '#' that starts a word starts a comment; inside a word it is a sharp.
std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // Tested at the start of a word alone, so the sharp in "F#4" is read as part of the note.
    if (i >= line.size() || line[i] == '#') break;
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    words.emplace_back(line.substr(i, end - i));
    i = end;
  }
  return words;
}

std::optional<double> ToNumber(std::string_view text) {
  double value = 0.0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars accepts a minus sign but no plus, so a leading '+' is skipped by hand.
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // The whole word must be used up, so "12abc" fails. The finite check is needed because
  // from_chars also reads "inf" and "nan".
  if (ec != std::errc() || ptr != last || first == last || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string FormatNumber(double value) {
  std::ostringstream out;
  // Rounds to three decimals for messages: 2.66667 is shown as 2.667.
  out << std::round(value * 1000.0) / 1000.0;
  return out.str();
}

const std::map<std::string, Waveform, std::less<>>& Waveforms() {
  static const std::map<std::string, Waveform, std::less<>> names = {
      {"sine", Waveform::kSine},   {"triangle", Waveform::kTriangle}, {"square", Waveform::kSquare},
      {"saw", Waveform::kSaw},     {"noise", Waveform::kNoise},       {"bell", Waveform::kBell},
      {"keys", Waveform::kKeys},   {"pluck", Waveform::kPluck},       {"voice", Waveform::kVoice},
      {"kick", Waveform::kKick},   {"snare", Waveform::kSnare},       {"hat", Waveform::kHat},
  };
  return names;
}

std::string WaveformList() {
  std::string list;
  // The map is sorted, so the names come out in alphabetical order.
  for (const auto& [name, waveform] : Waveforms()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// Rough formant centres of an adult voice; `formant` scales them for smaller or bigger speakers.
std::optional<Vowel> VowelNamed(std::string_view name) {
  if (name == "a") return Vowel{800, 1200, 2800};
  if (name == "e") return Vowel{500, 1800, 2600};
  if (name == "i") return Vowel{300, 2300, 3000};
  if (name == "o") return Vowel{500, 850, 2600};
  if (name == "u") return Vowel{330, 750, 2400};
  return std::nullopt;
}

class Parser {
 public:
  // text_ is a view and not a copy, so the caller's text must outlive the parser.
  Parser(std::string_view text, const std::string& source) : text_(text) { recipe_.source = source; }

  // Meant to be called once, since the recipe is moved out at the end.
  SoundRecipe Run() {
    int line_number = 0;
    size_t pos = 0;
    while (pos <= text_.size()) {
      size_t end = text_.find('\n', pos);
      if (end == std::string_view::npos) end = text_.size();
      ++line_number;
      line_ = line_number;
      std::string_view line = text_.substr(pos, end - pos);
      // An editor may put a UTF-8 byte order mark at the start of a file; left in place, it would
      // become part of the first word.
      if (line_number == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
      ParseLine(SplitWords(line));
      if (end == text_.size()) break;
      pos = end + 1;
    }
    // No further 'track' line follows the last track, so it has to be closed here before the
    // recipe is judged.
    FinishTrack();
    if (recipe_.tracks.empty()) Fail(0, "the recipe has no track; start one with 'track NAME'");
    // The length of a one-shot is known only after all its notes are read. Loops had theirs
    // checked in the header.
    if (!recipe_.is_loop) {
      for (const auto& track : recipe_.tracks) CheckLongest(track.length_beats, track.line);
    }
    return std::move(recipe_);
  }

 private:
  // Does not return, which is why callers can use an optional or an iterator straight after
  // testing it.
  [[noreturn]] void Fail(int line, const std::string& detail) const {
    throw RecipeError(recipe_.source, line, detail);
  }
  [[noreturn]] void Fail(const std::string& detail) const { Fail(line_, detail); }

  void ParseLine(const std::vector<std::string>& words) {
    if (words.empty()) return;
    const std::string& key = words[0];
    std::vector<std::string> args(words.begin() + 1, words.end());
    if (key == "track") return StartTrack(args);
    if (key == "notes") return ParseNotes(args);
    if (key == "tempo" || key == "loop" || key == "gain" || key == "reverb") return ParseHeader(key, args);
    // Whatever is left goes here, unknown words included; ParseTrackSetting rejects those.
    ParseTrackSetting(key, args);
  }

  void MarkOnce(const std::string& key) {
    // Header and track settings are remembered apart, and StartTrack clears the track's map, so
    // each track may use every setting once.
    auto& used = track_ ? track_used_ : header_used_;
    // emplace leaves an existing entry alone, so the message names the line that set it first.
    auto [it, is_new] = used.emplace(key, line_);
    if (!is_new) Fail(Quoted(key) + " is already set at line " + std::to_string(it->second));
  }

  void NeedCount(const std::string& key, const std::vector<std::string>& args, size_t least, size_t most,
                 const char* usage) const {
    // Callers index into `args` after this check, so the limits given here must cover each index
    // they use without a test of their own.
    if (args.size() < least || args.size() > most) Fail(Quoted(key) + " takes " + usage);
  }

  // Both limits are allowed values. `what` is the phrase that opens the error message.
  double Number(const std::string& word, const std::string& what, double low, double high) const {
    auto value = ToNumber(word);
    if (!value) Fail(what + " must be a number, not " + Quoted(word));
    if (*value < low || *value > high) {
      std::ostringstream range;
      range << what << " must lie between " << low << " and " << high << ", not " << word;
      Fail(range.str());
    }
    return *value;
  }

  void ParseHeader(const std::string& key, const std::vector<std::string>& args) {
    // track_ is set from the first 'track' line to the end of the text, so it also tells whether
    // the header is over.
    if (track_) Fail(Quoted(key) + " belongs to the header, before the first 'track'");
    MarkOnce(key);
    if (key == "tempo") {
      NeedCount(key, args, 1, 1, "one value: beats per minute");
      recipe_.tempo_bpm = Number(args[0], "the tempo", 20, 1200);
    } else if (key == "loop") {
      NeedCount(key, args, 1, 1, "one value: the loop's length in beats");
      recipe_.loop_beats = Number(args[0], "the loop length", 1, 512);
      if (std::abs(recipe_.loop_beats - std::round(recipe_.loop_beats)) > kBeatTolerance)
        Fail("the loop length must be a whole number of beats, not " + args[0]);
      recipe_.is_loop = true;
    } else if (key == "gain") {
      NeedCount(key, args, 1, 1, "one value: the overall level factor");
      recipe_.gain = Number(args[0], "the gain", 0, 4);
    } else {
      NeedCount(key, args, 1, 2, "a mix (0 to 1) and optionally a room size (0 to 1)");
      recipe_.reverb_mix = Number(args[0], "the reverb mix", 0, 1);
      if (args.size() > 1) recipe_.reverb_room = Number(args[1], "the room size", 0, 1);
    }
    if (recipe_.is_loop) CheckLongest(recipe_.loop_beats, line_);
  }

  void CheckLongest(double beats, int line) const {
    // 150 beats at 120 bpm last 75 s and are refused.
    double seconds = beats * 60.0 / recipe_.tempo_bpm;
    if (seconds > kLongestSeconds) {
      Fail(line, "the sound would last " + FormatNumber(seconds) + " s; the longest allowed is " +
                     FormatNumber(kLongestSeconds) + " s");
    }
  }

  void StartTrack(const std::vector<std::string>& args) {
    // Closing the previous track first moves it into the recipe, so the search for a duplicate
    // name below sees it too.
    FinishTrack();
    NeedCount("track", args, 1, 1, "one word: the track's name");
    for (const auto& track : recipe_.tracks) {
      if (track.name == args[0])
        Fail("a track named " + Quoted(args[0]) + " already starts at line " + std::to_string(track.line));
    }
    // A fresh track starts from the defaults; no setting carries over from the track before.
    track_.emplace();
    track_->name = args[0];
    track_->line = line_;
    track_used_.clear();
  }

  void ParseTrackSetting(const std::string& key, const std::vector<std::string>& args) {
    // Keep this list, the chain of branches below and the message in step: a word listed here
    // without a branch would be accepted and do nothing.
    static const char* const kKnown[] = {"wave",    "env",    "volume", "gate",    "glide",  "vibrato",
                                         "detune",  "filter", "echo",   "vowel",   "formant", "breath",
                                         "pitch"};
    bool is_known = false;
    for (const char* known : kKnown) is_known = is_known || key == known;
    // Comes before the test for an open track, so a misspelt word is reported as unknown even in
    // the header.
    if (!is_known) {
      Fail("unknown word " + Quoted(key) +
           "; a line starts with tempo, loop, gain, reverb, track, notes, wave, env, volume, gate, glide, "
           "vibrato, detune, filter, echo, vowel, formant, breath or pitch");
    }
    if (!track_) Fail(Quoted(key) + " sets up a track; write 'track NAME' first");
    MarkOnce(key);
    SoundRecipe::Track& track = *track_;
    if (key == "wave") {
      NeedCount(key, args, 1, 2, "a waveform name, and for square optionally its duty (0.05 to 0.95)");
      auto it = Waveforms().find(args[0]);
      if (it == Waveforms().end()) Fail("unknown waveform " + Quoted(args[0]) + "; known: " + WaveformList());
      track.waveform = it->second;
      if (args.size() == 2) {
        if (track.waveform != Waveform::kSquare) Fail("only 'square' takes a duty value");
        track.duty = Number(args[1], "the duty", 0.05, 0.95);
      }
    } else if (key == "env") {
      NeedCount(key, args, 4, 4, "four values: attack ms, decay ms, sustain level (0 to 1), release ms");
      track.attack_ms = Number(args[0], "the attack", 0, 10000);
      track.decay_ms = Number(args[1], "the decay", 0, 10000);
      track.sustain = Number(args[2], "the sustain level", 0, 1);
      track.release_ms = Number(args[3], "the release", 0, 10000);
    } else if (key == "volume") {
      NeedCount(key, args, 1, 1, "one value: the track's level factor");
      track.volume = Number(args[0], "the volume", 0, 4);
    } else if (key == "gate") {
      NeedCount(key, args, 1, 1, "one value: the held share of each note (0.05 to 1)");
      track.gate = Number(args[0], "the gate", 0.05, 1);
    } else if (key == "glide") {
      NeedCount(key, args, 1, 1, "one value: how long a glide takes, in ms");
      track.glide_ms = Number(args[0], "the glide time", 0, 10000);
    } else if (key == "vibrato") {
      NeedCount(key, args, 2, 3, "a rate in Hz, a depth in cents and optionally a delay in ms");
      track.vibrato_hz = Number(args[0], "the vibrato rate", 0, 40);
      track.vibrato_cents = Number(args[1], "the vibrato depth", 0, 1200);
      if (args.size() == 3) track.vibrato_delay_ms = Number(args[2], "the vibrato delay", 0, 10000);
    } else if (key == "detune") {
      NeedCount(key, args, 1, 1, "one value: cents between the two oscillators");
      track.detune_cents = Number(args[0], "the detune", 0, 100);
    } else if (key == "filter") {
      ParseFilter(track, args);
    } else if (key == "echo") {
      NeedCount(key, args, 2, 3, "a delay in ms, a feedback (0 to 0.9) and optionally a mix (0 to 1)");
      track.echo_ms = Number(args[0], "the echo delay", 10, 2000);
      // The limit below 1 makes each repeat weaker than the one before, so the echo dies out.
      track.echo_feedback = Number(args[1], "the echo feedback", 0, 0.9);
      if (args.size() == 3) track.echo_mix = Number(args[2], "the echo mix", 0, 1);
    } else if (key == "vowel") {
      NeedCount(key, args, 1, 1, "a vowel (a, e, i, o, u) or a glide between two, as in 'a>i'");
      size_t arrow = args[0].find('>');
      // Without an arrow the position is npos and substr returns the whole word, so "a" becomes a
      // glide from a to a. "a>" leaves an empty target, which is refused as an unknown vowel.
      std::string from = args[0].substr(0, arrow);
      std::string to = arrow == std::string::npos ? from : args[0].substr(arrow + 1);
      auto vowel_from = VowelNamed(from);
      auto vowel_to = VowelNamed(to);
      if (!vowel_from || !vowel_to) Fail("unknown vowel in " + Quoted(args[0]) + "; known: a, e, i, o, u");
      track.vowel_from = *vowel_from;
      track.vowel_to = *vowel_to;
    } else if (key == "formant") {
      NeedCount(key, args, 1, 1, "one value: the factor on the vowel's formants (0.5 to 2)");
      track.formant_scale = Number(args[0], "the formant factor", 0.5, 2);
    } else if (key == "breath") {
      NeedCount(key, args, 1, 1, "one value: the share of noise in the voice (0 to 1)");
      track.breath = Number(args[0], "the breath", 0, 1);
    } else if (key == "pitch") {
      NeedCount(key, args, 1, 1, "one note name, as in 'C4', the pitch of an 'x' hit");
      auto hz = PitchHz(args[0]);
      if (!hz) Fail("unknown note " + Quoted(args[0]) + "; a note is C to B, then # or b, then an octave 0 to 8");
      track.hit_hz = *hz;
    }
  }

  void ParseFilter(SoundRecipe::Track& track, const std::vector<std::string>& args) {
    NeedCount("filter", args, 2, 3, "a kind (low, high, band), a cutoff in Hz or a sweep as in '4000>500', "
                                    "and optionally a resonance (0.3 to 20)");
    if (args[0] == "low") track.filter = FilterKind::kLowPass;
    else if (args[0] == "high") track.filter = FilterKind::kHighPass;
    else if (args[0] == "band") track.filter = FilterKind::kBandPass;
    else Fail("unknown filter kind " + Quoted(args[0]) + "; known: low, high, band");
    size_t arrow = args[1].find('>');
    // The lower limit of 20 keeps both cutoffs positive, as the sweep in NoteVoice::Render divides
    // them and takes a logarithm.
    track.filter_from_hz = Number(args[1].substr(0, arrow), "the cutoff", 20, 20000);
    track.filter_to_hz = arrow == std::string::npos
                             ? track.filter_from_hz
                             : Number(args[1].substr(arrow + 1), "the cutoff", 20, 20000);
    if (args.size() == 3) track.filter_q = Number(args[2], "the resonance", 0.3, 20);
  }

  // "C4", "F#5", "Bb3" → Hz; nullopt when the word is not a note name.
  static std::optional<double> PitchHz(std::string_view word) {
    // Semitones above C. The table is indexed from A, but octave numbers change at C, so A and B
    // have the highest values.
    static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (word.size() < 2 || word.size() > 3 || word[0] < 'A' || word[0] > 'G') return std::nullopt;
    int semitone = kSemitone[word[0] - 'A'];
    size_t pos = 1;
    if (word[pos] == '#') {
      ++semitone;
      ++pos;
    } else if (word[pos] == 'b') {
      --semitone;
      ++pos;
    }
    // Exactly one character, the octave, may follow. For "C#" the length test fails first, so the
    // read past the end is not made.
    if (pos + 1 != word.size() || word[pos] < '0' || word[pos] > '8') return std::nullopt;
    // A4 gives 12 × 5 + 9 = 69 and so 440 Hz; Bb3 gives 48 + 10 = 58, about 233 Hz. Cb4 gives 59,
    // the same as B3.
    int midi = 12 * (word[pos] - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  }

  // Parses a note word: a chord of pitches joined by '+', an optional '>' glide target, then an
  // optional accent ('!' louder, '?' softer). Rests and hits are handled by the caller.
  void ParsePitchWord(std::string word, SoundRecipe::Note& note) const {
    // The accent is the last character, so it is taken off before anything else; that lets "x!"
    // and "C4>C5!" work.
    if (word.ends_with('!')) {
      note.velocity = 1.35;
      word.pop_back();
    } else if (word.ends_with('?')) {
      note.velocity = 0.6;
      word.pop_back();
    }
    // A hit stands alone: an 'x' inside a chord goes on to PitchHz and is refused.
    if (word == "x") {
      note.pitches_hz.push_back(track_->hit_hz);
      return;
    }
    std::string chord = word;
    std::string target;
    if (size_t arrow = word.find('>'); arrow != std::string::npos) {
      chord = word.substr(0, arrow);
      target = word.substr(arrow + 1);
    }
    size_t pos = 0;
    while (true) {
      size_t plus = chord.find('+', pos);
      std::string name = chord.substr(pos, plus == std::string::npos ? std::string::npos : plus - pos);
      auto hz = PitchHz(name);
      if (!hz) {
        // An empty name, as after the plus in "C4+", would make a useless message, so the whole
        // word is quoted instead.
        Fail("unknown note " + Quoted(name.empty() ? word : name) +
             "; a note is C to B, then # or b, then an octave 0 to 8 (as in 'C5', 'F#4', 'Bb3'), "
             "or R for a rest, or x for a hit");
      }
      note.pitches_hz.push_back(*hz);
      if (plus == std::string::npos) break;
      pos = plus + 1;
    }
    // The second test catches "C4>", whose empty target would otherwise pass as no glide at all.
    if (!target.empty() || word.ends_with('>')) {
      auto hz = PitchHz(target);
      if (!hz) Fail("unknown glide target " + Quoted(target) + " in " + Quoted(word));
      // The ratio is taken from the first pitch and kept once for the note, so in "C4+E4>C5" it is
      // 2 and both pitches rise by an octave.
      note.glide_ratio = *hz / note.pitches_hz.front();
    }
  }

  // "4" quarter, "8." dotted eighth, "2~8" tied, "12" triplet eighth, "80ms" → beats.
  double ParseLength(const std::string& word) const {
    const std::string bad = Quoted(word) + " is not a length; write 1, 2, 4, 8, 16, 32 (whole to 32nd), "
                            "add dots ('4.'), tie with '~' ('2~8') or give milliseconds ('80ms')";
    if (word.ends_with("ms")) {
      auto ms = ToNumber(std::string_view(word).substr(0, word.size() - 2));
      if (!ms || *ms <= 0 || *ms > kLongestSeconds * 1000.0) Fail(bad);
      // Milliseconds become beats at the current tempo: 500ms at 120 bpm is 1 beat. This relies on
      // the tempo being fixed before any notes.
      return *ms / 1000.0 * recipe_.tempo_bpm / 60.0;
    }
    double beats = 0.0;
    size_t pos = 0;
    // One pass per tied part: "2~8" is 2 + 0.5 = 2.5 beats. A missing part, as in "4~", has no
    // digits and fails.
    while (true) {
      size_t tie = word.find('~', pos);
      std::string_view part = std::string_view(word).substr(pos, tie == std::string::npos ? std::string::npos : tie - pos);
      size_t digits = 0;
      while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') ++digits;
      int division = 0;
      auto [ptr, ec] = std::from_chars(part.data(), part.data() + digits, division);
      // Any division from 1 to 64 is accepted, not just powers of two; that is how 12 gives a
      // third of a beat.
      if (digits == 0 || ec != std::errc() || division < 1 || division > 64) Fail(bad);
      double part_beats = 4.0 / division;
      double dot_beats = part_beats;
      for (size_t i = digits; i < part.size(); ++i) {
        if (part[i] != '.') Fail(bad);
        // Each dot adds half of what was added before: "4." is 1.5 beats and "2.." is 2 + 1 + 0.5
        // = 3.5.
        dot_beats /= 2.0;
        part_beats += dot_beats;
      }
      beats += part_beats;
      if (tie == std::string::npos) break;
      pos = tie + 1;
    }
    return beats;
  }

  // No note word starts with a digit, so this can tell a forgotten note from a misspelt one.
  static bool LooksLikeLength(const std::string& word) {
    return !word.empty() && word[0] >= '0' && word[0] <= '9';
  }

  // Brackets may touch their neighbours: "[A4 8 B4 8]x2" reads as "[ A4 8 B4 8 ]x2".
  static std::vector<std::string> SplitBrackets(const std::vector<std::string>& words) {
    std::vector<std::string> out;
    for (std::string_view word : words) {
      while (word.size() > 1 && word.front() == '[') {
        out.emplace_back("[");
        word.remove_prefix(1);
      }
      // The search starts at 1, so a bracket already in front stays joined to its count: "8]x2"
      // splits into "8" and "]x2".
      size_t close = word.find(']', 1);
      while (close != std::string_view::npos) {
        out.emplace_back(word.substr(0, close));
        word.remove_prefix(close);
        close = word.find(']', 1);
      }
      out.emplace_back(word);
    }
    return out;
  }

  // A track may have several 'notes' lines. Each carries on where the last one ended, and a group
  // may stay open across lines, but a note and its length must share a line.
  void ParseNotes(const std::vector<std::string>& words) {
    if (!track_) Fail("'notes' belong to a track; write 'track NAME' first");
    if (words.empty()) Fail("'notes' needs at least one note, as in 'notes C5 8 E5 8'");
    const std::vector<std::string> args = SplitBrackets(words);
    SoundRecipe::Track& track = *track_;
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& word = args[i];
      if (word == "[") {
        // Remembers where the group begins, both in the note list and in time, so CloseGroup can
        // tell what to copy and how far to shift it.
        groups_.push_back({track.notes.size(), track.length_beats, line_});
        continue;
      }
      if (word.starts_with("]")) {
        CloseGroup(word);
        continue;
      }
      if (LooksLikeLength(word)) {
        Fail(Quoted(word) + " is a length where a note was expected; each note is a pitch and a length, "
                            "as in 'C5 8'");
      }
      if (i + 1 >= args.size()) {
        Fail(Quoted(word) + " has no length; each note is a pitch and a length, as in 'C5 8'");
      }
      double length = ParseLength(args[i + 1]);
      bool is_rest = word == "R" || word == "-";
      if (!is_rest) {
        SoundRecipe::Note note;
        note.start_beats = track.length_beats;
        note.length_beats = length;
        note.line = line_;
        ParsePitchWord(word, note);
        track.notes.push_back(std::move(note));
      }
      // Rests move the time on too, but add no note.
      track.length_beats += length;
      // Skips the length word just used.
      ++i;
    }
    CheckNoteCount(track.notes.size(), line_);
  }

  void CloseGroup(const std::string& word) {
    if (groups_.empty()) Fail(Quoted(word) + " closes a group that was never opened with '['");
    int count = 0;
    std::string_view rest = std::string_view(word).substr(1);
    bool is_valid = rest.starts_with("x");
    if (is_valid) {
      auto [ptr, ec] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), count);
      // The count must fill the rest of the word, so "]x2y" fails, and so does a plain "]".
      is_valid = ec == std::errc() && ptr == rest.data() + rest.size() && count >= 1 && count <= 64;
    }
    if (!is_valid) Fail(Quoted(word) + " needs a repeat count from 1 to 64 after ']', as in ']x2'");
    Group group = groups_.back();
    groups_.pop_back();
    SoundRecipe::Track& track = *track_;
    double span = track.length_beats - group.start_beats;
    // Measured in time and not in notes, so a group of rests counts as filled.
    if (span <= 0.0) Fail("the group opened at line " + std::to_string(group.line) + " is empty");
    size_t end = track.notes.size();
    // Checked before copying, so nested repeats cannot fill memory first. With 4 notes, 2 of them
    // in the group, x3 gives 4 + 2 × 2 = 8.
    CheckNoteCount(end + (end - group.first_note) * static_cast<size_t>(count - 1), line_);
    for (int copy = 1; copy < count; ++copy) {
      // `end` was fixed before the loop, so copies are not copied again. Inner groups were written
      // out when they closed and are repeated here as plain notes.
      for (size_t n = group.first_note; n < end; ++n) {
        // Copied into a local first, because push_back may move the vector's storage.
        SoundRecipe::Note note = track.notes[n];
        note.start_beats += span * copy;
        track.notes.push_back(std::move(note));
      }
    }
    // "[A4 8 B4 8]x3" at beat 0 spans 1 beat: copies start at beats 1 and 2, and the track now
    // ends at beat 3.
    track.length_beats = group.start_beats + span * count;
    CheckLongest(track.length_beats, line_);
  }

  void CheckNoteCount(size_t count, int line) const {
    if (count > kMostNotes) {
      Fail(line, "the track would hold " + std::to_string(count) + " notes; the most allowed is " +
                     std::to_string(kMostNotes));
    }
  }

  void FinishTrack() {
    if (!track_) return;
    SoundRecipe::Track& track = *track_;
    // Reports the innermost open bracket at its own line. Passing this check also means the next
    // track starts with an empty stack.
    if (!groups_.empty()) Fail(groups_.back().line, "'[' is never closed with ']xN'");
    if (track.notes.empty()) Fail(track.line, "track " + Quoted(track.name) + " has no notes");
    if (recipe_.is_loop) FillLoop(track);
    // The track is moved from here, so track_ is reset at once and not used again.
    recipe_.tracks.push_back(std::move(track));
    track_.reset();
  }

  // A loop track lasts the loop exactly, or a whole fraction of it and repeats to fill it.
  void FillLoop(SoundRecipe::Track& track) const {
    double loop = recipe_.loop_beats;
    double length = track.length_beats;
    const std::string lasts = "track " + Quoted(track.name) + " lasts " + FormatNumber(length) + " beats";
    if (length > loop + kBeatTolerance) Fail(track.line, lasts + ", longer than the " + FormatNumber(loop) + "-beat loop");
    // Safe to divide: the track has a note, and lengths are above 0. In a 16-beat loop, 4 beats
    // give 4 repeats; 6 beats round to 3, and 18 misses 16, so the track is refused.
    double repeats = std::round(loop / length);
    if (std::abs(repeats * length - loop) > kBeatTolerance) {
      Fail(track.line, lasts + "; in a " + FormatNumber(loop) +
                           "-beat loop a track must last the whole loop or a whole fraction of it");
    }
    size_t count = track.notes.size();
    // Counted before copying and reported at the track's own line, because the fault lies in no
    // single 'notes' line.
    CheckNoteCount(count * static_cast<size_t>(repeats), track.line);
    for (int copy = 1; copy < static_cast<int>(repeats); ++copy) {
      for (size_t n = 0; n < count; ++n) {
        SoundRecipe::Note note = track.notes[n];
        note.start_beats += length * copy;
        track.notes.push_back(std::move(note));
      }
    }
    // Set to the exact loop length, which drops any rounding left within the tolerance.
    track.length_beats = loop;
  }

  struct Group {
    size_t first_note;
    double start_beats;
    int line;
  };

  std::string_view text_;
  SoundRecipe recipe_;
  // The track being read; empty during the header and after FinishTrack.
  std::optional<SoundRecipe::Track> track_;
  // Open brackets, innermost last.
  std::vector<Group> groups_;
  std::map<std::string, int> header_used_;  // header setting → the line that set it
  std::map<std::string, int> track_used_;   // the same for the current track
  // The line being read, which Fail uses when no other line is given.
  int line_ = 0;
};

}  // namespace

SoundRecipe RecipeParser::Parse(std::string_view text, const std::string& source) {
  return Parser(text, source).Run();
}

SoundRecipe RecipeParser::ParseFile(const std::filesystem::path& path) {
  // Binary mode hands over the bytes unchanged; SplitWords treats the carriage return of a Windows
  // line end as a blank.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RecipeError(path.string(), 0, "cannot open the recipe");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw RecipeError(path.string(), 0, "cannot read the recipe");
  return Parse(text.str(), path.string());
}

}  // namespace pb
