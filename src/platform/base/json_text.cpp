#include "platform/base/json_text.h"

#include "platform/base/load_error.h"

namespace pb {

using nlohmann::json;

namespace {

// Deeper documents are no content of ours; the limit keeps the recursive steps after parsing
// (expansion, building, copying, destruction) far from the end of the stack.
constexpr int kMaxJsonDepth = 200;

// The line of the first bracket nested deeper than the limit, or 0. Skips strings and comments as
// the parser does; linear in the text.
size_t LineTooDeep(const std::string& text) {
  int depth = 0;
  size_t line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
    } else if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '\n') ++line;
      }
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      for (i += 2; i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'); ++i) {
        if (text[i] == '\n') ++line;
      }
      ++i;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return line;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return 0;
}

}  // namespace

nlohmann::json ParseJsonText(const std::string& text, const std::string& file) {
  if (size_t line = LineTooDeep(text))
    throw LoadError(file + ": line " + std::to_string(line) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                    " levels");
  try {
    return json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const json::exception& e) {
    // Syntax errors, and numbers too large for a double (1e999), which the parser reports apart.
    std::string what = e.what();
    auto bracket = what.find("] ");
    if (what.rfind("[json.exception", 0) == 0 && bracket != std::string::npos) what = what.substr(bracket + 2);
    throw LoadError(file + ": " + what);
  }
}


}  // namespace pb
