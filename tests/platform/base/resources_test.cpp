// Resources over two roots: the content folder, then the folder of what the build generates.
#include "platform/base/resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace pb {
namespace {

namespace fs = std::filesystem;

// Each test works in its own small tree: the constructor makes the two roots and the destructor
// removes them, so no file carries over to the next test. The process id in the folder name keeps
// test processes that run at the same time apart.
class ResourcesTest : public ::testing::Test {
 protected:
  ResourcesTest() : base_(fs::temp_directory_path() / ("pb-resources-" + std::to_string(::getpid()))) {
    fs::create_directories(base_ / "content");
    fs::create_directories(base_ / "generated");
  }
  ~ResourcesTest() override {
    // With an error_code a failed removal is reported in ec instead of thrown; an exception
    // leaving a destructor would end the whole test run.
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  void Write(const fs::path& file, const std::string& bytes) {
    // An ofstream does not create missing folders, so they are made first. The stream is a
    // temporary that closes at the end of its statement, so the bytes are in the file when Write
    // returns, and writing the same path again replaces the old content.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  fs::path content() const { return base_ / "content"; }
  fs::path generated() const { return base_ / "generated"; }
  Resources Make() const { return Resources(content(), generated()); }

  fs::path base_;
};

TEST_F(ResourcesTest, ANameIsLookedUpInTheContentFirstThenInTheGeneratedFolder) {
  Write(content() / "audio/gen/both.ogg", "content");
  Write(generated() / "audio/gen/both.ogg", "generated");
  Write(generated() / "audio/gen/made.ogg", "generated");
  Write(content() / "fonts/gen/charset.txt", "content");
  Write(generated() / "fonts/gen/ui-ja.otf", "generated");
  Resources resources = Make();
  struct Case {
    std::string relative;
    std::optional<fs::path> expected;
  };
  // both.ogg lies under both roots and the content wins. The last name leads to a file that does
  // exist, but by climbing out of the content root, so it has to stay unfound.
  const Case cases[] = {
      {"audio/gen/both.ogg", content() / "audio/gen/both.ogg"},
      {"audio/gen/made.ogg", generated() / "audio/gen/made.ogg"},
      {"fonts/gen/charset.txt", content() / "fonts/gen/charset.txt"},
      {"fonts/gen/ui-ja.otf", generated() / "fonts/gen/ui-ja.otf"},
      {"fonts/gen/missing.otf", std::nullopt},
      {"../generated/fonts/gen/ui-ja.otf", std::nullopt},
  };
  for (const auto& c : cases) {
    auto found = resources.FindFile(c.relative);
    // This must be an ASSERT: once both sides agree, a found path means c.expected holds a value
    // too and can be dereferenced below.
    ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.relative;
    if (found) {
      EXPECT_EQ(fs::weakly_canonical(*found), fs::weakly_canonical(*c.expected)) << c.relative;
    }
  }
  // A clip is asked for by its bare name: "made" leads to audio/gen/made.ogg with neither folder
  // nor extension given.
  ASSERT_TRUE(resources.LoadAudioClip("made"));
  EXPECT_EQ(resources.LoadAudioClip("made")->file, generated() / "audio/gen/made.ogg");
}

TEST_F(ResourcesTest, ALinkInTheGeneratedFolderThatLeadsOutOfItIsNotFound) {
  Write(base_ / "outside.ogg", "secret");
  fs::create_directories(generated() / "audio");
  // The link's own path lies inside the generated root and only its target is outside, so a check
  // of the path's text alone would let it through.
  fs::create_symlink(base_ / "outside.ogg", generated() / "audio/leak.ogg");
  EXPECT_FALSE(Make().LoadAudioClip("leak"));
}

TEST_F(ResourcesTest, AnUnreadableOggHasNoLengthButStillResolves) {
  // The count of 24 keeps the zero bytes, which a plain literal would end at. The whole is 4 + 24
  // + 7 = 35 bytes and stops right after the word vorbis, before any sample rate.
  const std::string header_only = std::string("OggS") + std::string(24, '\0') + "\x01vorbis";
  for (const std::string& bytes : {std::string(), std::string("OggS"), header_only, std::string(200, 'x')}) {
    Write(content() / "audio/bad.ogg", bytes);
    auto clip = Make().LoadAudioClip("bad");
    ASSERT_TRUE(clip) << bytes.size() << " bytes";
    EXPECT_EQ(clip->seconds, 0) << bytes.size() << " bytes";
  }
}

// The build encodes every generated WAV to OGG; a clip's length read from the OGG is the WAV's.
TEST_F(ResourcesTest, AGeneratedOggClipLastsAsLongAsTheWavItWasEncodedFrom) {
  Resources game(fs::path(PB_SOURCE_DIR) / "content");
  for (const std::string name : {"bgm_00", "bgm_14", "se_00", "se_68"}) {
    auto ogg = game.LoadAudioClip(name);
    ASSERT_TRUE(ogg) << name;
    EXPECT_EQ(ogg->file.extension(), ".ogg") << name;
    fs::create_directories(content() / "audio");
    // Only the WAV is copied into the test's content folder, so Make() finds the WAV under the
    // name for which `game` finds the OGG.
    fs::copy_file(fs::path(PB_BINARY_DIR) / "tools/soundgen/wav" / (name + ".wav"), content() / "audio" / (name + ".wav"));
    auto wav = Make().LoadAudioClip(name);
    ASSERT_TRUE(wav) << name;
    // Without this check two clips of length 0 would pass the comparison below.
    EXPECT_GT(wav->seconds, 0) << name;
    EXPECT_NEAR(ogg->seconds, wav->seconds, 0.001) << name;
  }
}

}  // namespace
}  // namespace pb
