#pragma once
// Reads the line-based sound recipe format (content/audio/README.md describes it for authors).
//
//   tempo 96                      # header: before the first track
//   loop 32                       # music: every track fills exactly 32 beats (or repeats to fill)
//   track lead
//     wave triangle
//     env 8 150 0.5 200           # attack ms, decay ms, sustain level, release ms
//     notes C5 8 E5 8 G5 4 [A4 8 B4 8]x2 R 2
//
// Every mistake raises RecipeError naming the source, the line and what is wrong; nothing is
// guessed or silently dropped.
#include <filesystem>
#include <string>
#include <string_view>

#include "soundgen/sound_recipe.h"

namespace pb {

class RecipeParser {
 public:
  // `source` names the text in errors, as the author knows it (normally its path).
  static SoundRecipe Parse(std::string_view text, const std::string& source);

  // Reads and parses a file; a file that cannot be read is a RecipeError at line 0.
  static SoundRecipe ParseFile(const std::filesystem::path& path);
};

}  // namespace pb
