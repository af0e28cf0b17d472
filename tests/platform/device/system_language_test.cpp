/*
 * Checks the way from an operating system locale to the game's language code, first the mapping
 * alone over a table, then the whole path through the process environment. The two answer
 * differently when there is no language: LanguageCodeFor gives an empty code, SystemLanguage falls
 * back to "en".
 */
#include "platform/device/system_language.h"

#include <gtest/gtest.h>

#include "platform/device/scoped_environment_variable.h"
#include "support/test_name.h"

namespace pb {
namespace {

using test_support::ScopedEnvironmentVariable;

struct LocaleCase {
  const char* language;
  const char* country;
  const char* code;
};

class LanguageCodeForTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageCodeForTest, MapsTheOsLocaleToTheGamesCode) {
  EXPECT_EQ(LanguageCodeFor(GetParam().language, GetParam().country), GetParam().code)
      << GetParam().language << "_" << GetParam().country;
}

// In this table only Chinese depends on the country: TW, HK and MO give zh-TW, CN and SG give
// zh-CN, and no country leaves plain zh. "FR" shows that the case of the letters does not matter,
// and "C", "POSIX" and "e1" that a name which is no language gives an empty code.
INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageCodeForTest,
    ::testing::Values(LocaleCase{"ja", "JP", "ja"}, LocaleCase{"ko", "KR", "ko"},
                      LocaleCase{"en", "US", "en"}, LocaleCase{"FR", "ca", "fr"},
                      LocaleCase{"zh", "TW", "zh-TW"}, LocaleCase{"zh", "HK", "zh-TW"},
                      LocaleCase{"zh", "MO", "zh-TW"}, LocaleCase{"zh", "CN", "zh-CN"},
                      LocaleCase{"zh", "SG", "zh-CN"}, LocaleCase{"zh", "", "zh"},
                      LocaleCase{"fil", "PH", "fil"}, LocaleCase{"C", "", ""},
                      LocaleCase{"POSIX", "", ""}, LocaleCase{"e1", "", ""},
                      LocaleCase{"", "US", ""}),
    [](const auto& info) { return TestName(std::string(info.param.language) + " " + info.param.country); });

// SDL reads the preferred locales from LANG and LANGUAGE on this platform.
struct LocaleEnvironment {
  ScopedEnvironmentVariable lang;
  // These three are cleared because they can override LANG; otherwise the settings of whoever runs
  // the tests could decide the result.
  ScopedEnvironmentVariable language{"LANGUAGE", std::nullopt};
  ScopedEnvironmentVariable lc_all{"LC_ALL", std::nullopt};
  ScopedEnvironmentVariable lc_messages{"LC_MESSAGES", std::nullopt};

  explicit LocaleEnvironment(std::optional<std::string> value) : lang("LANG", std::move(value)) {}
};

TEST(SystemLanguageTest, ComesFromTheOsLocale) {
  {
    // The inner scopes put the old environment back before the next locale is set.
    LocaleEnvironment environment("zh_TW.UTF-8");
    EXPECT_EQ(SystemLanguage(), "zh-TW");
  }
  {
    LocaleEnvironment environment("ja_JP.UTF-8");
    EXPECT_EQ(SystemLanguage(), "ja");
  }
}

TEST(SystemLanguageTest, IsEnglishWhenTheOsNamesNoLanguage) {
  for (std::optional<std::string> value : {std::optional<std::string>("C.UTF-8"),
                                           std::optional<std::string>("POSIX"),
                                           std::optional<std::string>()}) {
    // The last value is an empty optional, which removes LANG instead of setting it to an empty
    // text.
    LocaleEnvironment environment(value);
    EXPECT_EQ(SystemLanguage(), "en") << value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace pb
