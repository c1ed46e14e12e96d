// The built-in font alias: the two Windows names of the proportional gothic reach an installed
// proportional Japanese face (regular and bold), and the fixed-pitch name keeps the match the
// system's own rules give it.
#include "ui/gtk/font_alias.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

namespace morvale {
namespace {

struct Match {
  std::string family;
  bool japanese = false;
  bool proportional = false;
  bool bold = false;  // a bold face, or a regular one that fontconfig emboldens
};

// What `config` picks for `family` at `weight`, after the substitutions a toolkit applies.
Match MatchFamily(FcConfig* config, const char* family, int weight) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(config, pattern, &result);
  Match match;
  if (font != nullptr) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch) {
      match.family = reinterpret_cast<const char*>(name);
    }
    FcLangSet* langs = nullptr;
    match.japanese = FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
                     FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
    match.proportional = spacing == FC_PROPORTIONAL;
    int font_weight = FC_WEIGHT_REGULAR;
    FcBool embolden = FcFalse;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &font_weight);
    FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden);
    match.bold = font_weight >= FC_WEIGHT_BOLD || embolden == FcTrue;
    FcPatternDestroy(font);
  }
  FcPatternDestroy(pattern);
  return match;
}

TEST(FontAliasTest, WindowsNamesReachTheInstalledProportionalGothic) {
  ASSERT_TRUE(LoadFontAlias());
  struct Case {
    const char* family;
    int weight;
  };
  const Case cases[] = {
      {"ＭＳ Ｐゴシック", FC_WEIGHT_REGULAR},
      {"ＭＳ Ｐゴシック", FC_WEIGHT_BOLD},
      {"MS PGothic", FC_WEIGHT_REGULAR},
      {"MS PGothic", FC_WEIGHT_BOLD},
  };
  for (const Case& c : cases) {
    const Match match = MatchFamily(FcConfigGetCurrent(), c.family, c.weight);
    const std::string label =
        std::string(c.family) + " weight " + std::to_string(c.weight) + " -> " + match.family;
    EXPECT_TRUE(match.japanese) << label;
    EXPECT_TRUE(match.proportional) << label;
    EXPECT_EQ(match.bold, c.weight >= FC_WEIGHT_BOLD) << label;
  }
}

TEST(FontAliasTest, FixedPitchNameKeepsTheSystemMatch) {
  // The system's configuration alone, built fresh, is what the name matched before the alias.
  FcConfig* system = FcInitLoadConfigAndFonts();
  ASSERT_NE(system, nullptr);
  ASSERT_TRUE(LoadFontAlias());
  for (const char* family : {"ＭＳ ゴシック", "MS Gothic", "sans-serif"}) {
    EXPECT_EQ(MatchFamily(FcConfigGetCurrent(), family, FC_WEIGHT_REGULAR).family,
              MatchFamily(system, family, FC_WEIGHT_REGULAR).family)
        << family;
  }
  FcConfigDestroy(system);
}

}  // namespace
}  // namespace morvale
