/*
 * Wraps UTF-8 text into lines by measured width, and counts, decodes and cuts such text by
 * character. BreakLines splits at line feeds and hands each non-empty paragraph to BreakParagraph,
 * which decodes it into units holding byte offsets and grows a line unit by unit, asking
 * IsBreakAllowed where it may end. Lines are cut from the original bytes through those offsets, so
 * invalid bytes come through unchanged. Nothing is kept between calls.
 */
#include "platform/render/line_breaker.h"

#include <algorithm>
#include <cstddef>

namespace pb {
namespace {

// Above U+10FFFF, so no decoded character equals it, and it lies in no CJK range or punctuation
// set.
constexpr char32_t kInvalid = 0xFFFFFFFF;

struct Unit {
  std::size_t begin = 0;  // byte offsets in the paragraph
  std::size_t end = 0;
  char32_t code = kInvalid;
};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the character at `pos`; an invalid or truncated sequence is one byte of kInvalid.
Unit DecodeAt(std::string_view text, std::size_t pos) {
  // The cast matters: where char is signed, bytes from 0x80 up would be negative and fail the
  // range checks.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {pos, pos + 1, lead};
  std::size_t length = 0;
  char32_t code = 0;
  unsigned char second_min = 0x80;
  unsigned char second_max = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) second_min = 0xA0;  // overlong
    if (lead == 0xED) second_max = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) second_min = 0x90;  // overlong
    if (lead == 0xF4) second_max = 0x8F;  // beyond U+10FFFF
  } else {
    return {pos, pos + 1, kInvalid};
  }
  // Must come before the reads below, which would otherwise run past the end of the text.
  if (text.size() - pos < length) return {pos, pos + 1, kInvalid};
  if (byte(pos + 1) < second_min || byte(pos + 1) > second_max) return {pos, pos + 1, kInvalid};
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(pos + i))) return {pos, pos + 1, kInvalid};
    // Each continuation byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
    code = (code << 6) | (byte(pos + i) & 0x3F);
  }
  return {pos, pos + length, code};
}

bool IsSpace(char32_t c) { return c == U' '; }

bool IsCjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) ||    // Hangul Jamo
         (c >= 0x2E80 && c <= 0x303F) ||    // radicals, CJK symbols and punctuation
         (c >= 0x3040 && c <= 0x33FF) ||    // kana, bopomofo, Hangul compatibility, CJK letters
         (c >= 0x3400 && c <= 0x4DBF) ||    // ideographs extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||    // unified ideographs
         (c >= 0xAC00 && c <= 0xD7AF) ||    // Hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
         (c >= 0xFE30 && c <= 0xFE4F) ||    // CJK compatibility forms
         (c >= 0xFF00 && c <= 0xFFEF) ||    // halfwidth and fullwidth forms
         (c >= 0x20000 && c <= 0x3FFFF);    // supplementary ideographs
}

bool IsIn(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// Characters that never begin a line.
bool IsNoStart(char32_t c) {
  static constexpr std::u32string_view kNoStart =
      U"。、，．・：；？！」』）】〉》〕］｝〙〗〟’”…‥ー々ゝゞヽヾ"
      U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
      U"｡､｣ﾞﾟ.,;:!?)]}";
  return IsIn(c, kNoStart);
}

// Characters that never end a line.
bool IsNoEnd(char32_t c) {
  static constexpr std::u32string_view kNoEnd = U"「『（【〈《〔［｛〘〖〝‘“｢([{";
  return IsIn(c, kNoEnd);
}

std::vector<Unit> Decode(std::string_view text) {
  std::vector<Unit> units;
  units.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    units.push_back(DecodeAt(text, pos));
    pos = units.back().end;
  }
  return units;
}

// Whether a line may break just before units[k], 0 < k < units.size().
bool IsBreakAllowed(const std::vector<Unit>& units, std::size_t k) {
  const char32_t cur = units[k].code;
  // Refusing a break before a space puts the break after the whole run: "a  b" can break only
  // before the b.
  if (IsSpace(cur) || IsNoStart(cur)) return false;
  std::size_t last = k - 1;
  const bool is_after_space = IsSpace(units[last].code);
  while (last > 0 && IsSpace(units[last].code)) --last;
  // The walk back stops at unit 0 even if that is a space.
  if (IsSpace(units[last].code)) return false;  // only spaces before: nothing to end a line with
  if (IsNoEnd(units[last].code)) return false;
  return is_after_space || IsCjk(units[last].code) || IsCjk(cur);
}

// Units [first, last) without their trailing spaces; all of them if they are only spaces.
std::string_view ContentRun(std::string_view paragraph, const std::vector<Unit>& units,
                            std::size_t first, std::size_t last) {
  std::size_t content_end = last;
  while (content_end > first && IsSpace(units[content_end - 1].code)) --content_end;
  // A run of only spaces keeps its width, so an indent counts against max_width.
  if (content_end == first) content_end = last;
  if (content_end == first) return {};
  return paragraph.substr(units[first].begin, units[content_end - 1].end - units[first].begin);
}

// Appends the lines of one paragraph (text without line feeds, not empty).
void BreakParagraph(std::string_view paragraph, float max_width,
                    const std::function<float(std::string_view)>& measure,
                    std::vector<std::string>& lines) {
  const std::vector<Unit> units = Decode(paragraph);
  const std::size_t count = units.size();
  std::size_t start = 0;
  while (start < count) {
    std::size_t end = count;
    std::size_t last_break = start;
    for (std::size_t k = start + 1; k <= count; ++k) {
      // Trailing spaces are not measured, so a space that would overflow the line does not force a
      // wrap.
      if (measure(ContentRun(paragraph, units, start, k)) > max_width) {
        // With one unit per character and max_width 4, "ab cd" overflows at k = 5 and ends at the
        // break before c. "abcdef" has no break, so it is cut at k - 1 = 4. The minimum of start +
        // 1 keeps the loop advancing when a single character is too wide.
        end = last_break > start ? last_break : std::max(k - 1, start + 1);
        break;
      }
      // Recorded only after the run up to k has fitted, so last_break never gives too wide a line.
      // IsBreakAllowed reads units[k], hence k < count.
      if (k < count && IsBreakAllowed(units, k)) last_break = k;
    }
    if (end == count) {
      // The paragraph's last line keeps its trailing spaces, unlike a wrapped one.
      lines.emplace_back(paragraph.substr(units[start].begin));
      return;
    }
    lines.emplace_back(ContentRun(paragraph, units, start, end));
    start = end;
    while (start < count && IsSpace(units[start].code)) ++start;
  }
}

}  // namespace

std::vector<std::string> BreakLines(std::string_view text, float max_width,
                                    const std::function<float(std::string_view)>& measure) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t feed = text.find('\n', start);
    // Passing npos as the length takes the rest of the text.
    std::string_view paragraph = text.substr(start, feed == std::string_view::npos ? feed : feed - start);
    if (feed != std::string_view::npos && !paragraph.empty() && paragraph.back() == '\r') {
      paragraph.remove_suffix(1);
    }
    if (paragraph.empty()) {
      lines.emplace_back();
    } else {
      BreakParagraph(paragraph, max_width, measure, lines);
    }
    if (feed == std::string_view::npos) break;
    // After a final line feed, start equals the text's size, and the next pass adds the closing
    // empty line.
    start = feed + 1;
  }
  return lines;
}

std::size_t Utf8Count(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(static_cast<unsigned char>(c)); }));
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const Unit unit = DecodeAt(text, pos);
    out.push_back(unit.code == kInvalid ? U'\uFFFD' : unit.code);
    pos = unit.end;
  }
  return out;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t count) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(static_cast<unsigned char>(text[i]))) continue;
    // Tested at the next character's first byte, so continuation bytes stay with their character:
    // "aあb" with count 2 gives 4.
    if (count == 0) return i;
    --count;
  }
  return text.size();
}

}  // namespace pb
