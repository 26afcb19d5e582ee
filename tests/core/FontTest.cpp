/*
 * Checks how font settings are read from table rows, chosen for a screen and text, cached, and
 * applied to labels and to name shortening. Two tests feed FontDetail directly; the rest go
 * through Localiser's static functions, mostly on rows written with the fixture's helpers. Those
 * functions share caches, so a row changed after a lookup can stay hidden until the caches are
 * emptied, and several tests depend on the exact order of insert, lookup and clearAll. Expected
 * widths rest on a measurer that makes a character half the font size wide.
 */
#include <gtest/gtest.h>

#include <string>

#include "LocaliserFixture.h"
#include "core/FontDetail.h"
#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "engine/scene/TextMeasurer.h"

namespace pool {
namespace {

using engine::TextHAlignment;
using engine::Vec2;
using testing::LocaliserFixture;

class FontTest : public LocaliserFixture {
  protected:
    // English is the starting language; tests about other languages switch it themselves after
    // this has run.
    void SetUp() override {
        LocaliserFixture::SetUp();
        Localiser::setCurrentLanguage(Localiser::ENGLISH);
    }
    // Returns the shared default instance by reference, so a change made through it affects what
    // Localiser measures afterwards.
    static engine::FixedMetricMeasurer& measurer() { return *engine::FixedMetricMeasurer::getDefault(); }
};

// A two-letter code gives the vertical place first (t is 1, b is 0) and the horizontal side
// second. An unknown letter centres only its own axis: "xr" is right at half height, "tx" is top
// and centred. Single "l" and "r" work alone, but a lone "t", an upper-case "L" and the empty code
// fall back to the centre.
TEST(FontDetailTest, AlignmentCodes) {
    struct Case {
        const char* code;
        Vec2 anchor;
        TextHAlignment alignment;
    } cases[] = {
        {"l", {0, 0.5f}, TextHAlignment::LEFT},       {"r", {1, 0.5f}, TextHAlignment::RIGHT},
        {"cc", {0.5f, 0.5f}, TextHAlignment::CENTER}, {"tl", {0, 1}, TextHAlignment::LEFT},
        {"br", {1, 0}, TextHAlignment::RIGHT},        {"xr", {1, 0.5f}, TextHAlignment::RIGHT},
        {"", {0.5f, 0.5f}, TextHAlignment::CENTER},   {"c", {0.5f, 0.5f}, TextHAlignment::CENTER},
        {"t", {0.5f, 0.5f}, TextHAlignment::CENTER},  {"L", {0.5f, 0.5f}, TextHAlignment::CENTER},
        {"bl", {0, 0}, TextHAlignment::LEFT},         {"tx", {0.5f, 1}, TextHAlignment::CENTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Vec2 anchor;
        // Starts as LEFT so that the centred cases pass only if parseAlignment really writes the
        // value.
        TextHAlignment alignment = TextHAlignment::LEFT;
        FontDetail::parseAlignment(c.code, anchor, alignment);
        EXPECT_EQ(anchor, c.anchor);
        EXPECT_EQ(alignment, c.alignment);
    }
}

// Columns run font, size, red, green, blue, alignment, shadow, maximum width. Numbers are read up
// to the first character that does not fit, so " 24px" is 24 and "abc" is 0. Colours wrap to a
// byte: 300 becomes 44, 256 becomes 0 and -1 becomes 255. Only an exact "Y" turns the shadow on, a
// negative width is kept, and columns absent from a short row count as zero.
TEST(FontDetailTest, RowValuesAreReadLeniently) {
    struct Case {
        DbRow row;
        int size, maxWidth;
        engine::Color3B colour;
        bool shadow;
    } cases[] = {
        {{"Lato", "30", "300", "255", "0", "c", "Y", "200", "", "t"}, 30, 200, {44, 255, 0}, true},
        {{"Lato", " 24px", "-1", "abc", "256", "c", "y", "", "", "t"}, 24, 0, {255, 0, 0}, false},
        {{"Lato", "", "1", "2", "3", "c", "YES", "-5", "", "t"}, 0, -5, {1, 2, 3}, false},
        {{"Lato", "12"}, 12, 0, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row[1]);
        engine::RefPtr<FontDetail> detail = FontDetail::create(c.row);
        EXPECT_EQ(detail->fontName, "Lato");
        EXPECT_EQ(detail->fontSize, c.size);
        EXPECT_EQ(detail->maxWidth, c.maxWidth);
        EXPECT_EQ(detail->fontColour, c.colour);
        EXPECT_EQ(detail->shadow, c.shadow);
    }
}

// The two-name lookup returns a usable detail even when no row matches, so callers get size 30,
// black, centred text instead of null.
TEST_F(FontTest, TextsWithoutRowsGetTheDefaultsOnceCached) {
    FontDetail* detail = Localiser::getFontDetail("menu", "loc_nowhere");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->fontName, "");
    EXPECT_EQ(detail->fontSize, 30);
    EXPECT_EQ(detail->fontColour, engine::Color3B(0, 0, 0));
    EXPECT_EQ(detail->anchorPoint, Vec2(0.5f, 0.5f));
    EXPECT_EQ(detail->alignment, TextHAlignment::CENTER);
    EXPECT_FALSE(detail->shadow);
    EXPECT_EQ(detail->maxWidth, 0);
    EXPECT_EQ(Localiser::getFontName("menu", "loc_nowhere"), "");

    // The defaults are cached: a row added now is not seen until the caches are emptied.
    addFont({.screen = "menu", .text = "loc_nowhere", .size = "44"});
    EXPECT_EQ(Localiser::getFontSize("menu", "loc_nowhere"), 30);
    Localiser::clearAll();
    EXPECT_EQ(Localiser::getFontSize("menu", "loc_nowhere"), 44);
}

TEST_F(FontTest, LookupOrderForNumberedObjects) {
    // The screen's own row, the screen's unnumbered row, the global numbered row, the global
    // unnumbered row, the defaults: each step removes the row that won the step before.
    addFont({.screen = "menu", .text = "btn_play_2", .size = "11"});
    addFont({.screen = "menu", .text = "btn_play", .size = "12"});
    addFont({.screen = "", .text = "btn_play_2", .size = "13"});
    addFont({.screen = "", .text = "btn_play", .size = "14"});
    // Each row has its own size, so the size tells which row won and also serves as the key for
    // deleting it. The caches must be emptied on each pass, or the first answer, 11, would be
    // repeated. By the last pass no row is left and the default 30 appears.
    for (int expected : {11, 12, 13, 14, 30}) {
        Localiser::clearAll();
        EXPECT_EQ(Localiser::getFontSize("menu", "btn_play_2"), expected);
        exec("DELETE FROM font WHERE font_size = " + std::to_string(expected) + ";");
    }
}

// With a third argument the lookup tries that name too, and reports a miss as null rather than as
// the defaults. Callers of this form therefore have to check the result.
TEST_F(FontTest, AnAlternativeNameGivesNoneWhenNothingIsFound) {
    EXPECT_EQ(Localiser::getFontDetail("menu", "loc_a", "loc_b"), nullptr);
    EXPECT_EQ(Localiser::getFontDetail(" ", "loc_a", "loc_b"), nullptr);
    addFont({.screen = "", .text = "loc_b", .size = "17"});
    // Keeps the outcome independent of anything the two misses above may have left in the caches.
    Localiser::clearAll();
    ASSERT_NE(Localiser::getFontDetail("menu", "loc_a", "loc_b"), nullptr);
    EXPECT_EQ(Localiser::getFontDetail("menu", "loc_a", "loc_b")->fontSize, 17);
}

// Spaces are ignored both in the stored screen name and in the one asked for. A blank stored name
// makes the row global, which is why "other" finds loc_global without a row of its own.
TEST_F(FontTest, ScreenNamesAreComparedTrimmedAndEmptyMeansEveryScreen) {
    addFont({.screen = " menu ", .text = "loc_title", .size = "40"});
    addFont({.screen = "  ", .text = "loc_global", .size = "20"});
    EXPECT_EQ(Localiser::getFontSize("menu", "loc_title"), 40);
    EXPECT_EQ(Localiser::getFontSize("", "loc_global"), 20);
    EXPECT_EQ(Localiser::getFontSize(" ", "loc_global"), 20);
    EXPECT_EQ(Localiser::getFontSize("other", "loc_global"), 20);
}

// After a prefetch, a numbered name is answered from the cached entry of its unnumbered text,
// whether that came from the screen's own row or a global one.
TEST_F(FontTest, PrefetchedScreensFindNumberedCopiesAndGlobalRows) {
    addFont({.screen = "menu", .text = "btn_play", .size = "12"});
    addFont({.screen = "", .text = "loc_help", .size = "22"});
    Localiser::prefetchFontsFromDb("menu");
    // Rows added after the prefetch are not seen for texts the prefetch cached or their copies.
    addFont({.screen = "menu", .text = "btn_play_2", .size = "99"});
    // The new row would give 99; 12 shows that the cached btn_play entry was used instead.
    EXPECT_EQ(Localiser::getFontSize("menu", "btn_play_2"), 12);
    EXPECT_EQ(Localiser::getFontSize("menu", "loc_help_1"), 22);
    EXPECT_EQ(Localiser::getFontSize("menu", "loc_missing"), 30);
    addFont({.screen = "menu", .text = "loc_missing", .size = "50"});
    EXPECT_EQ(Localiser::getFontSize("menu", "loc_missing"), 30) << "second lookup from the cache";
}

// The sizes tell the rows apart: 10 is the neutral loc_a and 11 its Japanese row, while 30 and 31
// are loc_c before and after the update.
TEST_F(FontTest, PrefetchPrefersTheLanguageRowsAndKeepsEarlierEntries) {
    Localiser::setCurrentLanguage(Localiser::JAPANESE);
    addFont({.screen = "menu", .text = "loc_a", .size = "10"});
    addFont({.screen = "menu", .text = "loc_a", .size = "11", .language = "ja"});
    addFont({.screen = "menu", .text = "loc_b", .size = "20", .language = "en"});
    addFont({.screen = "menu", .text = "loc_c", .size = "30"});
    // Caches loc_c at size 30 before the row changes, so that a later prefetch has an existing
    // entry it must not overwrite.
    Localiser::loadFontFromDb("menu", "loc_c", std::string("en"));
    exec("UPDATE font SET font_size = 31 WHERE text_name = 'loc_c';");
    // The second argument is a pattern for text names and the third is the screen name under which
    // the entries are cached. Nothing was stored for menu_copy before, so loc_c arrives there with
    // the updated 31.
    Localiser::prefetchFontsFromDb("menu", "loc_%", "menu_copy");
    EXPECT_EQ(Localiser::getFontDetail("menu_copy", "loc_a", "loc_a")->fontSize, 11);
    EXPECT_EQ(Localiser::getFontDetail("menu_copy", "loc_c", "loc_c")->fontSize, 31);
    EXPECT_EQ(Localiser::getFontSize("menu", "loc_c"), 30) << "entry loaded before the prefetch stays";
    // Prefetching under the original name fills in loc_a but leaves the older loc_c entry alone.
    Localiser::prefetchFontsFromDb("menu");
    EXPECT_EQ(Localiser::getFontSize("menu", "loc_c"), 30);
    EXPECT_EQ(Localiser::getFontSize("menu", "loc_a"), 11);
    // Loads fall back to English rows, prefetches do not.
    EXPECT_EQ(Localiser::getFontDetail("menu_copy", "loc_b", "loc_b"), nullptr);
    // The current language is still Japanese, so 20 can only come from the English row that the
    // single lookup falls back to.
    EXPECT_EQ(Localiser::getFontSize("menu", "loc_b"), 20);
}

// An override matches on font, size and language together and replaces both font and size. Lato 30
// becomes NotoSansCJK 28 in Japanese, while the entry for Lato 24 does not touch this text.
TEST_F(FontTest, OverridesReplaceNeutralFontsInTheirLanguage) {
    addFont({.screen = "menu", .text = "loc_title", .font = "Lato", .size = "30"});
    addFont({.screen = "menu", .text = "loc_own", .font = "Lato", .size = "30", .language = "en"});
    addOverride("Lato", 30, "ja", "NotoSansCJK", 28);
    addOverride("Lato", 24, "ja", "NotoSansCJK", 20);

    // Runs the same checks with single loads and with prefetches, since both paths have to apply
    // overrides. No clearAll is called in between: switching the language must be enough to stop
    // the previous language's font from being returned.
    for (bool prefetch : {false, true}) {
        SCOPED_TRACE(prefetch);
        Localiser::setCurrentLanguage(Localiser::JAPANESE);
        if (prefetch)
            Localiser::prefetchFontsFromDb("menu");
        EXPECT_EQ(Localiser::getFontName("menu", "loc_title"), "fonts/NotoSansCJK.otf");
        EXPECT_EQ(Localiser::getFontSize("menu", "loc_title"), 28);

        for (const char* language : {"en", "de"}) {
            Localiser::setCurrentLanguage(language);
            if (prefetch)
                Localiser::prefetchFontsFromDb("menu");
            EXPECT_EQ(Localiser::getFontName("menu", "loc_title"), "fonts/Lato.ttf");
            EXPECT_EQ(Localiser::getFontSize("menu", "loc_title"), 30);
        }
    }
    // Overrides apply to language-neutral rows only.
    Localiser::setCurrentLanguage(Localiser::ENGLISH);
    EXPECT_EQ(Localiser::getFontName("menu", "loc_own"), "fonts/Lato.ttf");
}

// System font names are passed on unchanged. Other names become a path under fonts/, ending in
// .otf for the NotoSansCJK family and in .ttf for Lato.
TEST_F(FontTest, FontNamesAndConfigs) {
    addFont({.screen = "s", .text = "loc_sys", .font = "Arial-Bold", .size = "26"});
    addFont({.screen = "s", .text = "loc_cjk", .font = "NotoSansCJKsc-Bold", .size = "26"});
    EXPECT_EQ(Localiser::getFontName("s", "loc_sys"), "Arial-Bold");
    EXPECT_EQ(Localiser::getFontName("s", "loc_cjk"), "fonts/NotoSansCJKsc-Bold.otf");
    for (const char* name : {"", "Arial", "Arial-Bold", "Arial-BoldMT"})
        EXPECT_TRUE(Localiser::isSystemFont(name));
    // The comparison is exact, so a different case or a trailing space makes the name an ordinary
    // one, although the empty name counts as a system font.
    for (const char* name : {"arial", "Arial ", "Lato", " "})
        EXPECT_FALSE(Localiser::isSystemFont(name)) << name;
    EXPECT_EQ(Localiser::getUtfFontName(), "Arial-Bold");
    EXPECT_EQ(Localiser::getUtfFontSize("fonts/Lato.ttf", 23), 23);

    Localiser::setDefaultOutlineSize(1);
    // A size set for one language beats the default even when it is 0, so zero must not be taken
    // to mean "not set".
    Localiser::setOutlineSize(Localiser::JAPANESE, 0);
    engine::TTFConfig config = Localiser::getFontConfig("s", "loc_cjk");
    EXPECT_EQ(config.fontFilePath, "fonts/NotoSansCJKsc-Bold.otf");
    EXPECT_EQ(config.fontSize, 26);
    EXPECT_EQ(config.outlineSize, 1);
    EXPECT_EQ(config.glyphs, engine::GlyphCollection::DYNAMIC);
    EXPECT_FALSE(config.distanceFieldEnabled);
    Localiser::setCurrentLanguage(Localiser::JAPANESE);
    EXPECT_EQ(Localiser::getFontConfig("s", "loc_cjk").outlineSize, 0);
}

TEST_F(FontTest, LabelsTakeShadowWidthAndRendering) {
    addFont({.screen = "s",
             .text = "loc_wide",
             .size = "20",
             .red = "255",
             .green = "10",
             .blue = "300",
             .alignment = "tl",
             .shadow = "Y",
             .maxWidth = "100"});
    addFont({.screen = "s", .text = "loc_plain", .size = "20", .shadow = "y", .maxWidth = "100"});
    addText("loc_wide", "en", "%1 wins");

    // 24 characters of 10 units are wider than 100: the label wraps at 100.
    engine::Label* wide =
        engine::Label::createWithTTF(Localiser::getFontConfig("s", "loc_wide"), "twelve chars twelve char");
    // The width becomes 100 and the height stays 0, which leaves the label free to grow by lines.
    Localiser::resizeToMaxWidth(wide, "s", "loc_wide");
    EXPECT_EQ(wide->getDimensions(), engine::Size(100, 0));
    EXPECT_EQ(wide->getContentSize().width, 100);
    EXPECT_GT(wide->getLines().size(), 1u);
    Localiser::applyShadow(wide, "s", "loc_wide");
    EXPECT_TRUE(wide->isShadowEnabled());
    EXPECT_EQ(wide->getShadowColor(), engine::Color4B(0, 0, 0, 127));
    EXPECT_EQ(wide->getShadowOffset(), engine::Size(3, -3));
    EXPECT_EQ(wide->getShadowBlurRadius(), 1);

    // A narrower label keeps its dimensions; a lower-case "y" means no shadow.
    engine::Label* narrow = engine::Label::createWithTTF(Localiser::getFontConfig("s", "loc_plain"), "short");
    // Switched on beforehand to show that applyShadow also removes a shadow when the row does not
    // ask for one.
    narrow->enableShadow();
    Localiser::resizeToMaxWidth(narrow, "s", "loc_plain");
    Localiser::applyShadow(narrow, "s", "loc_plain");
    EXPECT_EQ(narrow->getDimensions(), engine::Size(0, 0));
    EXPECT_FALSE(narrow->isShadowEnabled());

    // Set before rendering to show that renderLabel keeps the vertical alignment, even though the
    // code "tl" moves the anchor to the top.
    wide->setVerticalAlignment(engine::TextVAlignment::BOTTOM);
    // Passing true replaces the string with the translated text, putting "Ann" in place of %1; the
    // call with false below leaves the string as it was. Blue 300 arrives as 44.
    Localiser::renderLabel(wide, "s", "loc_wide", true, {"Ann"});
    EXPECT_EQ(wide->getColor(), engine::Color3B(255, 10, 44));
    EXPECT_EQ(wide->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(wide->getHorizontalAlignment(), TextHAlignment::LEFT);
    EXPECT_EQ(wide->getVerticalAlignment(), engine::TextVAlignment::BOTTOM);
    EXPECT_EQ(wide->getString(), "Ann wins");
    Localiser::renderLabel(narrow, "s", "loc_plain", false);
    EXPECT_EQ(narrow->getString(), "short");

    // Offset and blur are settings of Localiser, not of the row, and reach a label at the next
    // applyShadow call.
    Localiser::setShadowOffset(engine::Size(1, -2));
    Localiser::setShadowBlurRadius(4);
    Localiser::applyShadow(wide, "s", "loc_wide");
    EXPECT_EQ(wide->getShadowOffset(), engine::Size(1, -2));
    EXPECT_EQ(wide->getShadowBlurRadius(), 4);
}

TEST_F(FontTest, WidthsOfCharactersAndTexts) {
    // The fixed-metric measurer: every character is half the size wide.
    EXPECT_EQ(Localiser::getIndicativeWidth("fonts/Lato.ttf", 20, "a"), 10);
    // Two characters give 21, one more than their widths of 10 + 10, whereas getStringWidth below
    // returns the plain multiple.
    EXPECT_EQ(Localiser::getIndicativeWidth("fonts/Lato.ttf", 20, "ab"), 21);
    EXPECT_EQ(Localiser::getIndicativeWidth("fonts/Lato.ttf", 20, ""), 0);
    // Two characters of three bytes each count as two, not six.
    EXPECT_EQ(Localiser::getIndicativeWidth("fonts/Lato.ttf", 20, "\xE4\xB8\x80\xE4\xBA\x8C"), 21);
    EXPECT_EQ(Localiser::getStringWidth("fonts/Lato.ttf", 20, "abc"), 30);
    EXPECT_EQ(Localiser::getStringWidth("", 20, "abc"), 30);
    EXPECT_EQ(Localiser::getCharWidth("", 10, "x"), 5);

    // A character the font cannot draw measures 0; widths are measured once per font and size.
    EXPECT_EQ(Localiser::getCharWidth("fonts/Lato.ttf", 20, "q"), 10);
    // From here on the width cache matters: "q" at size 20 was measured earlier and stays 10,
    // while "z", and "q" at size 22, are measured now and give 0.
    measurer().setMissingGlyphs("fonts/Lato.ttf", "qz");
    EXPECT_EQ(Localiser::getCharWidth("fonts/Lato.ttf", 20, "q"), 10);
    EXPECT_EQ(Localiser::getCharWidth("fonts/Lato.ttf", 20, "z"), 0);
    EXPECT_EQ(Localiser::getCharWidth("fonts/Lato.ttf", 22, "q"), 0);
    // One character that cannot be drawn makes the whole text 0, despite the cached width of "q".
    // The gap belongs to Lato only, so Arial-Bold still gives 20.
    EXPECT_EQ(Localiser::getStringWidth("fonts/Lato.ttf", 20, "aq"), 0);
    EXPECT_EQ(Localiser::getStringWidth("Arial-Bold", 20, "aq"), 20);
    Localiser::clearAll();
    EXPECT_EQ(Localiser::getCharWidth("fonts/Lato.ttf", 20, "q"), 0);
}

// At size 20 a character takes 10 units. An uncut name must stay below the maximum, but a
// shortened one may reach it: five letters and the ellipsis make exactly 60. A maximum of 0 means
// no limit, and the cut falls between characters, never inside a multi-byte one.
TEST_F(FontTest, FormattedNamesFitTheMaximumWidth) {
    addFont({.screen = "s", .text = "lbl_name", .size = "20", .maxWidth = "60"});
    addFont({.screen = "s", .text = "lbl_free", .size = "20", .maxWidth = "0"});
    addFont({.screen = "s", .text = "lbl_tiny", .size = "20", .maxWidth = "5"});
    struct Case {
        const char* text;
        const char* name;
        const char* shown;
    } cases[] = {
        {"lbl_name", "abcde", "abcde"},               // 50 < 60
        {"lbl_name", "abcdef", "abcde\xE2\x80\xA6"},  // exactly 60 is shortened
        {"lbl_name", "abcdefghijkl", "abcde\xE2\x80\xA6"},
        {"lbl_free", "a very long name indeed", "a very long name indeed"},
        {"lbl_tiny", "abc", "\xE2\x80\xA6"},  // the ellipsis alone is too wide
        {"lbl_name", "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94\xE5\x85\xAD\xE4\xB8\x83",
         "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94\xE2\x80\xA6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Localiser::getFormattedName(c.name, "s", c.text), c.shown) << c.name;
}

TEST_F(FontTest, FormattedNamesCorrectTheEstimateByMeasuringWholeCandidates) {
    // A measurer whose whole-text widths exceed the sum of its character widths (kerning pairs,
    // say): the estimate keeps too much and the cut moves back.
    struct Wide : engine::FixedMetricMeasurer {
        float getWidth(const engine::TextFont& font, const std::string& text) override {
            float width = FixedMetricMeasurer::getWidth(font, text);
            // The length is in bytes, so single characters, including the three-byte ellipsis,
            // keep their normal width. For "abcdefgh", five letters with the ellipsis measure 75
            // and four measure 65; three measure 55, the first to fit into 60.
            return text.size() > 3 ? width + 15 : width;
        }
    } wide;
    engine::TextMeasurer::setCurrent(&wide);
    addFont({.screen = "s", .text = "lbl_name", .size = "20", .maxWidth = "60"});
    EXPECT_EQ(Localiser::getFormattedName("abcdefgh", "s", "lbl_name"), "abc\xE2\x80\xA6");
    // The measurer lives on this test's stack, so the pointer must be withdrawn before the
    // function returns.
    engine::TextMeasurer::setCurrent(nullptr);
}

// The limit is checked when a load starts, not when an entry is added. With 750 screens cached the
// next load keeps them; with 751 it empties the cache first.
TEST_F(FontTest, FontCacheIsEmptiedBeyond750Screens) {
    addFont({.screen = "screen_0", .text = "loc_a", .size = "10"});
    for (int screens : {750, 751}) {
        SCOPED_TRACE(screens);
        Localiser::clearAll();
        // Restores the size that the previous pass left at 11.
        exec("UPDATE font SET font_size = 10;");
        // Only screen_0 has a row, but lookups that end in defaults are cached too and count
        // towards the limit.
        for (int i = 0; i < screens; ++i) Localiser::getFontDetail("screen_" + std::to_string(i), "loc_a");
        exec("UPDATE font SET font_size = 11;");
        Localiser::loadFontFromDb("other", "loc_a");  // the next load applies the limit
        // 10 means the old entry survived; 11 means it was dropped and read again from the updated
        // row.
        EXPECT_EQ(Localiser::getFontSize("screen_0", "loc_a"), screens > 750 ? 11 : 10);
    }
}

}  // namespace
}  // namespace pool
