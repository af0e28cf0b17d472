// pb_soundgen: renders sound recipes to 16-bit 44.1 kHz mono WAV files.
//
//   pb_soundgen [--info] RECIPE OUTPUT.wav   render one recipe
//   pb_soundgen --check RECIPE...            parse and render, write nothing
//
// Errors go to stderr as "RECIPE:LINE: what is wrong"; the exit status is 1 for a bad recipe or an
// unwritable output and 2 for a bad command line.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "soundgen/recipe_error.h"
#include "soundgen/recipe_parser.h"
#include "soundgen/sound_renderer.h"
#include "soundgen/wav_file.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: pb_soundgen [--info] RECIPE OUTPUT.wav\n"
               "       pb_soundgen --check RECIPE...\n");
  return 2;
}

void PrintInfo(const std::string& recipe_path, const std::vector<float>& samples, int sample_rate) {
  double peak = 0.0;
  double energy = 0.0;
  for (float s : samples) {
    peak = std::max(peak, static_cast<double>(std::abs(s)));
    energy += static_cast<double>(s) * s;
  }
  double rms = samples.empty() ? 0.0 : std::sqrt(energy / static_cast<double>(samples.size()));
  std::printf("%s: %.3f s, peak %.3f, rms %.3f\n", recipe_path.c_str(),
              static_cast<double>(samples.size()) / sample_rate, peak, rms);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool is_check = !args.empty() && args[0] == "--check";
  bool is_info = !args.empty() && args[0] == "--info";
  if (is_check || is_info) args.erase(args.begin());
  if (is_check ? args.empty() : args.size() != 2) return Usage();

  const pb::SoundRenderer renderer;
  try {
    if (is_check) {
      for (const auto& recipe_path : args) {
        auto samples = renderer.Render(pb::RecipeParser::ParseFile(recipe_path));
        PrintInfo(recipe_path, samples, renderer.sample_rate());
      }
      return 0;
    }
    auto samples = renderer.Render(pb::RecipeParser::ParseFile(args[0]));
    if (is_info) PrintInfo(args[0], samples, renderer.sample_rate());
    pb::WavFile::Write(args[1], pb::WavFile::Encode(pb::SoundRenderer::ToPcm16(samples), renderer.sample_rate()));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pb_soundgen: error: %s\n", error.what());
    return 1;
  }
  return 0;
}
