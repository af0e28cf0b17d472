/*
 * Checks which addresses reach the system's opener program, what it is handed and how its exit
 * status becomes the result of Open. A fake program takes the place of the real one on PATH and
 * leaves a record file, from which the tests read whether it ran and with what. Web addresses are
 * judged by their text alone, while the game's own pages must also be found through Resources.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/device/recording_web_page_opener.h"
#include "platform/device/scoped_environment_variable.h"
#include "platform/device/system_web_page_opener.h"
#include "platform/save/scratch_folder.h"
#include "support/test_name.h"

namespace pb {
namespace {

using test_support::ReadBytes;
using test_support::ScopedEnvironmentVariable;
using test_support::ScratchFolder;
using test_support::WriteBytes;

struct UrlCase {
  std::string url;
  bool is_openable;
};

class UrlValidationTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlValidationTest, OnlyPlainHttpAndHttpsUrlsAreOpenable) {
  EXPECT_EQ(SystemWebPageOpener::IsOpenable(GetParam().url), GetParam().is_openable)
      << "[" << GetParam().url << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Urls, UrlValidationTest,
    ::testing::Values(UrlCase{"https://example.com", true},
                      UrlCase{"http://example.com/privacy?lang=ja&v=2#top", true},
                      UrlCase{"https://example.com/a%20b", true},
                      UrlCase{"https://", false}, UrlCase{"https:///etc/passwd", false},
                      UrlCase{"", false}, UrlCase{"example.com", false},
                      UrlCase{"HTTPS://example.com", false}, UrlCase{"ftp://example.com", false},
                      UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
                      UrlCase{"--help", false}, UrlCase{" https://example.com", false},
                      UrlCase{"https://example.com/a b", false},
                      UrlCase{"https://example.com/\n--x", false},
                      UrlCase{"https://example.com/\t", false},
                      UrlCase{"https://example.com/\x7f", false},
                      UrlCase{std::string("https://example.com/\0x", 21), false},
                      UrlCase{"https://例え.jp", false}),
    [](const auto& info) { return SpeltName(info.param.url); });

// A stand-in xdg-open on PATH, so no browser can start: it records its arguments and exits with
// `exit_code`.
class FakeXdgOpen {
 public:
  explicit FakeXdgOpen(int exit_code) {
    // The script writes the number of its arguments and then the first one, each on its own line,
    // so "1" followed by the URL shows that it arrived whole. PATH holds nothing but this folder,
    // so the script names /bin/sh in full and otherwise needs only what the shell itself provides.
    WriteBytes(Script(), "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + Record().string() +
                             "'\nexit " + std::to_string(exit_code) + "\n");
    // Without the execute permission the script could not be started as a program.
    chmod(Script().c_str(), 0755);
  }
  std::filesystem::path Record() const { return folder_.Path() / "record"; }
  bool WasRun() const { return std::filesystem::exists(Record()); }

 private:
  std::filesystem::path Script() const { return folder_.Path() / "xdg-open"; }

  // Must stay declared before `path`, whose initializer uses it. Members are destroyed in reverse
  // order, so PATH is put back before the folder goes.
  ScratchFolder folder_;

 public:
  ScopedEnvironmentVariable path{"PATH", folder_.Path().string()};
};

TEST(SystemWebPageOpenerTest, RejectedUrlsReturnFalseWithoutRunningAnything) {
  // Exit code 0 would count as success, so a false below can only come from the refusal.
  FakeXdgOpen opener_program(0);
  SystemWebPageOpener opener;
  for (const char* url : {"file:///etc/passwd", "https://example.com/a b", "-v", ""}) {
    EXPECT_FALSE(opener.Open(url)) << url;
  }
  EXPECT_FALSE(opener_program.WasRun());
}

TEST(SystemWebPageOpenerTest, HandsTheUrlAsOneArgumentAndReportsTheExitStatus) {
  // The URL is full of characters that a shell would act on. The record must match it byte for
  // byte, which fails if a shell reads it on the way.
  const std::string url = "https://example.com/p?a=1&b=$(reboot);c='d'&e=\"f\"";
  {
    FakeXdgOpen opener_program(0);
    EXPECT_TRUE(SystemWebPageOpener().Open(url));
    EXPECT_EQ(ReadBytes(opener_program.Record()), "1\n" + url + "\n");
  }
  {
    // Here the program does run, and its nonzero status alone makes Open return false.
    FakeXdgOpen opener_program(3);
    EXPECT_FALSE(SystemWebPageOpener().Open(url));
    EXPECT_TRUE(opener_program.WasRun());
  }
}

// The game's own pages open as the file URL of the file found under the content root.
TEST(SystemWebPageOpenerTest, APageOfTheGamesOwnOpensAsTheFileUrlOfItsFileUnderTheContent) {
  ScratchFolder content_parent;
  // The space and the # have to be escaped in a file URL, since a raw # would start a fragment and
  // cut the path short. They become %20 and %23 below.
  const std::filesystem::path root = content_parent.Path() / "my content#1";
  std::filesystem::create_directories(root / "pages");
  WriteBytes(root / "pages" / "info.html", "<p>info</p>");
  WriteBytes(root / "settings.json", "{}");
  Resources resources(root);
  FakeXdgOpen opener_program(0);
  SystemWebPageOpener opener(&resources);
  EXPECT_TRUE(opener.Open("pages/info.html"));
  const std::string expected = SystemWebPageOpener::FileUrl(root / "pages" / "info.html");
  // `expected` comes from FileUrl itself, so its form is checked here before it serves to judge
  // the record.
  EXPECT_TRUE(expected.starts_with("file:///")) << expected;
  EXPECT_NE(expected.find("/my%20content%231/pages/info.html"), std::string::npos) << expected;
  EXPECT_EQ(ReadBytes(opener_program.Record()), "1\n" + expected + "\n");
}

TEST(SystemWebPageOpenerTest, NothingLocalButAnExistingPageUnderTheContentOpens) {
  ScratchFolder content;
  std::filesystem::create_directories(content.Path() / "pages");
  WriteBytes(content.Path() / "pages" / "info.html", "<p>info</p>");
  WriteBytes(content.Path() / "pages" / "notes.txt", "notes");
  WriteBytes(content.Path() / "settings.json", "{}");
  Resources resources(content.Path());
  FakeXdgOpen opener_program(0);
  // settings.json and notes.txt do exist, so their refusal comes from the rule about pages and not
  // from a missing file.
  for (const char* name : {"pages/missing.html", "pages/notes.txt", "pages/../settings.json", "settings.json", "/etc/passwd",
                           "pages/.html", "file:///etc/passwd", "pages/info.html --help"}) {
    EXPECT_FALSE(SystemWebPageOpener(&resources).Open(name)) << name;
  }
  EXPECT_FALSE(SystemWebPageOpener().Open("pages/info.html")) << "without Resources no page is found";
  EXPECT_FALSE(opener_program.WasRun());
  // Comes after the WasRun check because this call leaves a record. It also shows that the
  // refusals above were not caused by a broken setup.
  EXPECT_TRUE(SystemWebPageOpener(&resources).Open("pages/info.html")) << "the page itself opens";
}

TEST(SystemWebPageOpenerTest, AMissingOpenerIsNotSuccess) {
  ScratchFolder empty;
  // PATH names only an empty folder, so there is no program to start and Open must report that as
  // a failure.
  ScopedEnvironmentVariable path("PATH", empty.Path().string());
  EXPECT_FALSE(SystemWebPageOpener().Open("https://example.com"));
}

TEST(RecordingWebPageOpenerTest, RecordsEveryUrlAndAnswersAsConfigured) {
  RecordingWebPageOpener opener(false);
  // Called through the base class, as game code would. The URL is recorded whatever the answer,
  // and its form is not checked.
  WebPageOpener& as_opener = opener;
  EXPECT_FALSE(as_opener.Open("https://example.com/a"));
  opener.result = true;
  EXPECT_TRUE(as_opener.Open("not even a url"));
  EXPECT_EQ(opener.urls, (std::vector<std::string>{"https://example.com/a", "not even a url"}));
}

}  // namespace
}  // namespace pb
