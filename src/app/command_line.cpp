/*
 * Turns the program's arguments into an AppOptions, or into a one-line error for the first
 * argument that can't be used. ParseCommandLine walks the list once from left to right: it takes
 * the flags that stand alone, refuses unknown ones, then fetches the value and hands it to that
 * flag's branch. The number and name helpers accept a text only when the whole of it fits. File
 * names are stored without looking for the file. A good outcome has an empty error, and the caller
 * has to look at that before it uses the options.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/ads/ad_network_factory.h"
#include "platform/device/local_date_time.h"
#include "platform/base/resources.h"

namespace pb {

namespace {

// For whole numbers. from_chars skips no blanks and takes no plus sign, and for an unsigned type
// no minus either, so a seed of -1 is refused rather than wrapped round.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // An overflowing number sets ec; trailing characters leave ptr short of the end, as 12abc does
  // at the a.
  return ec == std::errc() && ptr == text.data() + text.size();
}

// Decimal only, as from_chars reads it (some standard libraries have no floating-point from_chars).
bool ParseNumber(const std::string& text, double& out) {
  // strtod alone would also take leading blanks, inf, nan and hexadecimal such as 0x10; this test
  // and the one on each character shut those out.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '.'))
    return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // A mix such as 1-2 passes the character test, but strtod stops at the minus, so end falls
  // short. 1e999 does pass, as infinity; the caller has to test for that.
  return end == text.c_str() + text.size();
}

// A value quoted for a one-line message: control bytes are escaped, never echoed raw.
std::string Shown(const std::string& text) {
  // With the replace handler, bytes that are not UTF-8 become the replacement character; the
  // default handler would throw on them.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A wait longer than this is a typing error (1e18 would overflow the frame count).
constexpr double kMaxSeconds = 1e8;

bool IsLanguageCode(const std::string& code) {
  // ja, en, zh-TW, pt-BR, zh-Hant ...: letters, then optional "-" or "_" parts of letters and digits.
  if (code.size() < 2 || code.size() > 16) return false;
  size_t i = 0;
  while (i < code.size() && std::isalpha(static_cast<unsigned char>(code[i]))) ++i;
  // zh-TW arrives here with i at 2; e-US (1) and engl (4) are refused.
  if (i < 2 || i > 3) return false;
  while (i < code.size()) {
    if (code[i] != '-' && code[i] != '_') return false;
    // Steps over the separator, so start marks the first character of the part; en- or zh--TW
    // leaves that part empty and is refused.
    size_t start = ++i;
    while (i < code.size() && std::isalnum(static_cast<unsigned char>(code[i]))) ++i;
    if (i == start) return false;
  }
  return true;
}

}  // namespace

bool IsAdMode(const std::string& mode) {
  // The names come as one text parted by a comma and a blank. Each is compared whole, so a piece
  // of a name does not match.
  const std::string_view names = AdModeNames();
  for (size_t start = 0; start < names.size();) {
    size_t end = names.find(", ", start);
    if (end == std::string_view::npos) end = names.size();
    if (names.substr(start, end - start) == mode) return true;
    start = end + 2;
  }
  return false;
}

// Fixed text that the parser never reads: a new flag needs its line here as well as its place in
// ParseCommandLine.
std::string UsageText() {
  return R"(Usage: puzzlebox [options]
  --headless            no window and no sound device; each frame lasts 1/60 s
  --scene NAME          start in scene NAME instead of the boot scene
  --content DIR         content folder (default: the repository's content/)
  --save FILE           save file (default: in the user's data folder; a script uses a fresh one)
  --seed N              seed of the random numbers
  --date YYYY-MM-DDTHH:MM:SS   fix the local date and time at start (it advances with game time)
  --lang CODE           the device's system language (ja, zh-TW, en, fr, ...)
  --frames N            stop after N frames
  --seconds S           stop after S seconds of game time
  --script FILE         play a script of taps and checks (see README)
  --trace FILE          write what happens as JSON lines ("-": standard output)
  --ads MODE            ad network: sim, reward, early-close, no-fill, fail-display
  --screenshot FILE     write the last frame as PNG
  --window WxH          window size (default 540x960)
  --read-table FILE     print how a stage text table is read, as JSON
  --read-story FILE     print how a story script is read, as JSON
  --check               check all content and exit
  --solve SCENE|all     search every state of a stage (several: Stage1,Stage4; all: the 24) for its
                        clear, game overs and soft-locks
  --graph FILE          with --solve SCENE: draw the puzzle as a graph (FILE.svg or FILE.dot)
  --report FILE         with --solve: write the report as JSON ("-": standard output)
  --state-limit N       with --solve: states per stage before it stops as "not finished"
  --monkey N            headless: N random taps with random waits (with --seed); fails on a crash,
                        a hang, a loading overlay on for over 60 s or a screen where nothing reacts
  --help                this text
)";
}

ParseOutcome ParseCommandLine(const std::vector<std::string>& args) {
  ParseOutcome out;
  AppOptions& o = out.options;
  // Hands back a copy of the outcome with whatever options were set before the fault, so only the
  // error tells failure.
  auto fail = [&](std::string message) {
    out.error = std::move(message);
    return out;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Moves i onto the value, and the loop's own ++i then moves past it. The next argument is
    // taken whatever it looks like, so a lone - can follow --trace.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    auto need = [&](std::optional<std::string> v) -> std::string { return v ? *v : std::string(); };
    if (flag == "--headless") { o.is_headless = true; continue; }
    if (flag == "--help" || flag == "-h") { o.is_help = true; continue; }
    if (flag == "--check") { o.is_check = true; continue; }
    // A flag that takes a value has to stand both here and in the branches below: absent here it
    // is refused as unknown, absent there its value is dropped without a word.
    static const char* const kWithValue[] = {"--scene", "--content", "--save", "--seed", "--date", "--lang", "--frames",
                                             "--seconds", "--script", "--trace", "--ads", "--screenshot", "--window",
                                             "--read-table", "--read-story", "--solve", "--graph", "--report",
                                             "--state-limit", "--monkey"};
    bool takes_value = false;
    for (const char* f : kWithValue) takes_value |= flag == f;
    if (!takes_value) {
      const bool is_plain = std::all_of(flag.begin(), flag.end(), [](unsigned char c) { return c >= 0x20 && c != 0x7f; });
      return fail("unknown option " + (is_plain ? flag : Shown(flag)) + " (see --help)");
    }
    auto v = value();
    if (!v || v->empty()) return fail(flag + " needs a value");
    const std::string text = need(v);
    if (flag == "--scene") {
      if (!Resources::IsSafeName(text)) return fail("--scene: expected a scene name such as Title, got " + Shown(text));
      o.scene = text;
    }
    else if (flag == "--content") o.content_dir = text;
    else if (flag == "--save") o.save_file = text;
    else if (flag == "--script") o.script = text;
    else if (flag == "--trace") o.trace = text;
    else if (flag == "--screenshot") o.screenshot = text;
    else if (flag == "--read-table") o.read_table = text;
    else if (flag == "--read-story") o.read_story = text;
    else if (flag == "--solve") o.solve = text;
    else if (flag == "--graph") o.graph = text;
    else if (flag == "--report") o.report = text;
    else if (flag == "--state-limit") {
      size_t limit = 0;
      if (!ParseNumber(text, limit) || limit == 0) return fail("--state-limit: expected a positive integer, got " + Shown(text));
      o.state_limit = limit;
    }
    else if (flag == "--seed") {
      uint64_t seed = 0;
      if (!ParseNumber(text, seed)) return fail("--seed: expected a non-negative integer, got " + Shown(text));
      o.seed = seed;
    } else if (flag == "--date") {
      if (!LocalDateTime::Parse(text)) return fail("--date: expected YYYY-MM-DDTHH:MM:SS, got " + Shown(text));
      o.date = text;
    } else if (flag == "--lang") {
      if (!IsLanguageCode(text)) return fail("--lang: expected a language code such as ja, zh-TW or en, got " + Shown(text));
      o.lang = text;
    } else if (flag == "--frames") {
      long frames = 0;
      if (!ParseNumber(text, frames) || frames < 0) return fail("--frames: expected a non-negative integer, got " + Shown(text));
      o.frames = frames;
    } else if (flag == "--seconds") {
      double seconds = 0;
      // isfinite catches what overflowed in strtod; the upper limit keeps a run at 60 frames a
      // second to 6e9 frames.
      if (!ParseNumber(text, seconds) || !std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds)
        return fail("--seconds: expected a number of seconds from 0 to 100000000, got " + Shown(text));
      o.seconds = seconds;
    } else if (flag == "--monkey") {
      long taps = 0;
      if (!ParseNumber(text, taps) || taps < 1 || taps > 100000000)
        return fail("--monkey: expected a number of taps from 1 to 100000000, got " + Shown(text));
      o.monkey = taps;
      o.is_headless = true;
    } else if (flag == "--ads") {
      if (!IsAdMode(text)) return fail("--ads: expected one of " + std::string(AdModeNames()) + ", got " + Shown(text));
      o.ads = text;
    } else if (flag == "--window") {
      int w = 0, h = 0;
      // 540x960 splits at index 3 into 540 and 960. A second x stays in the height, which then is
      // no number.
      auto x = text.find('x');
      if (x == std::string::npos || !ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h) || w < 90 ||
          h < 160 || w > 8192 || h > 8192)
        return fail("--window: expected WIDTHxHEIGHT such as 540x960, got " + Shown(text));
      o.window = {w, h};
    }
  }
  // A flag given twice keeps its last value.
  return out;
}

}  // namespace pb
