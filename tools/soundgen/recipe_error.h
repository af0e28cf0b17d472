#pragma once
// The one error a recipe can raise. what() reads "source:line: detail", the form build logs and
// editors turn into a jump to the place.
#include <stdexcept>
#include <string>

namespace pb {

class RecipeError : public std::runtime_error {
 public:
  // `line` counts from 1; 0 means the recipe as a whole (e.g. a file that cannot be opened).
  RecipeError(std::string source, int line, std::string detail);

  const std::string& source() const { return source_; }
  int line() const { return line_; }
  const std::string& detail() const { return detail_; }

 private:
  std::string source_;
  int line_;
  std::string detail_;
};

}  // namespace pb
