#pragma once
// Line breaking for drawn text: Latin text wraps at spaces, Japanese and Chinese text between
// characters, with the usual rules that keep punctuation and small kana attached.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// Splits UTF-8 text into lines no wider than max_width, where measure(run) gives the drawn width
// of a run of the text (always cut at character boundaries).
//
// - Every line feed ends a line ("a\n" gives "a" and ""; a CR right before it is dropped). Empty
//   text gives no lines.
// - A line may break after a run of spaces, and between two characters when either is CJK
//   (ideographs, kana, Hangul, CJK and fullwidth punctuation). No line starts with closing
//   punctuation, iteration marks, small kana or the prolonged sound mark (。、」ぁッー .,!?)] ...),
//   and no line ends with an opening bracket (「『（【 ([{ ...).
// - The spaces at a wrap are dropped from both lines; spaces elsewhere are kept as written.
// - When a line has no allowed break, it is cut after the last character that fits, and it holds
//   at least one character even if that one is wider than max_width.
// Invalid UTF-8 bytes are kept and treated as single non-CJK characters.
// Characters of UTF-8 text (every byte that does not continue a sequence starts one), and the
// length in bytes of its first `count` characters (all of it when it has fewer).
std::size_t Utf8Count(std::string_view text);
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t count);
// The code points of UTF-8 text; each invalid byte reads as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

std::vector<std::string> BreakLines(std::string_view text, float max_width,
                                    const std::function<float(std::string_view)>& measure);

}  // namespace pb
