#pragma once
// Readable names for the cases of a parameterised test, so that ctest and gtest show
// "Cases/BadSceneTest.GivesOneError.UnknownField" instead of the parameter's raw bytes:
//   INSTANTIATE_TEST_SUITE_P(Cases, BadSceneTest, testing::Values(...),
//                            [](const auto& info) { return TestName(info.param.what); });
#include <cctype>
#include <string>
#include <string_view>

namespace pb {

// `text` in camel case with everything but letters and digits left out: "unknown field" ->
// "UnknownField", "2023-02-30" -> "20230230". An empty result reads "Empty".
inline std::string TestName(std::string_view text) {
  std::string name;
  bool is_word_start = true;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 0x80) {
      name += is_word_start ? static_cast<char>(std::toupper(u)) : c;
      is_word_start = false;
    } else if (c != '\'') {
      is_word_start = true;
    }
  }
  return name.empty() ? "Empty" : name;
}

// Every character of `text` kept: letters and digits as they are, the others spelt out, so that
// texts that differ only in punctuation get different names: "a/b.c" -> "aSlashbDotc",
// "" -> "Empty". For URLs, paths and dates.
inline std::string SpeltName(std::string_view text) {
  std::string name;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 0x80) {
      name += c;
      continue;
    }
    switch (c) {
      case '/': name += "Slash"; break;
      case '\\': name += "Backslash"; break;
      case '.': name += "Dot"; break;
      case ':': name += "Colon"; break;
      case '-': name += "Dash"; break;
      case ' ': name += "Space"; break;
      case '+': name += "Plus"; break;
      case '?': name += "Query"; break;
      case '&': name += "And"; break;
      case '=': name += "Equals"; break;
      case '#': name += "Hash"; break;
      case '%': name += "Percent"; break;
      default: {
        static const char kHex[] = "0123456789ABCDEF";
        name += 'X';
        name += kHex[u >> 4];
        name += kHex[u & 15];
      }
    }
  }
  return name.empty() ? "Empty" : name;
}

}  // namespace pb
