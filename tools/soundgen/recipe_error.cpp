/*
 * Builds a recipe error's message from its place and detail, leaving out the line number when it
 * is 0 or less.
 */
#include "soundgen/recipe_error.h"

#include <utility>

namespace pb {
namespace {

std::string Located(const std::string& source, int line, const std::string& detail) {
  if (line <= 0) return source + ": " + detail;
  return source + ":" + std::to_string(line) + ": " + detail;
}

}  // namespace

// The base class is initialised first, so Located reads both strings before they are moved into
// the members.
RecipeError::RecipeError(std::string source, int line, std::string detail)
    : std::runtime_error(Located(source, line, detail)),
      source_(std::move(source)),
      line_(line),
      detail_(std::move(detail)) {}

}  // namespace pb
