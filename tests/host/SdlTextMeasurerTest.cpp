/*
 * Checks text measuring against real font files: widths, line heights, glyph coverage, the limit
 * on open faces and the fallback from a font file to a system font. Most tests query the measurer
 * directly with a TextFont; the last one installs it as the current measurer and reads the results
 * through labels. The fixture puts the build's assets on the search path first, since the relative
 * font names resolve through it.
 */
#include "engine/sdl/SdlTextMeasurer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/Label.h"

namespace {

using engine::SdlTextMeasurer;
using engine::TextFont;

const char* const CJK = "\xE4\xB8\x80\xE4\xBA\x8C";  // two ideographs

// The real measurer on the fonts the build copies into <build>/assets/fonts.
class SdlTextMeasurerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Goes two levels up from the test binary to the build directory, so the working directory
        // does not matter. /proc/self/exe exists only on Linux.
        std::filesystem::path assets =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
        ASSERT_TRUE(std::filesystem::exists(assets / "fonts" / "Lato.ttf"))
            << "build the 'fonts' target first: " << assets.string();
        engine::FileUtils::getInstance()->addSearchPath(assets.string() + "/", true);
    }
    void TearDown() override {
        // The measurer is a member of the fixture and dies with it, so the global pointer is
        // cleared first. Emptying the pool then releases the autoreleased labels within the same
        // test.
        engine::TextMeasurer::setCurrent(nullptr);
        engine::AutoreleasePool::getInstance()->clear();
    }

    // In the fonts below the last flag is false for a font file and true for a system font name.
    SdlTextMeasurer measurer;
    TextFont lato{"fonts/Lato.ttf", 20, false};
    TextFont cjk{"fonts/NotoSansCJK.otf", 20, false};
};

TEST_F(SdlTextMeasurerTest, MeasuresRealGlyphs) {
    float hello = measurer.getWidth(lato, "Hello");
    EXPECT_GT(hello, 30);
    EXPECT_LT(hello, 80);
    // Two units of slack allow for rounding and for spacing where the two words join.
    EXPECT_NEAR(measurer.getWidth(lato, "HelloHello"), 2 * hello, 2);
    EXPECT_LT(measurer.getWidth(lato, "iiii"), measurer.getWidth(lato, "WWWW"));
    // Twice the point size should give about twice the width; 1.8 leaves room for glyph widths
    // being rounded at each size.
    EXPECT_GT(measurer.getWidth(TextFont{"fonts/Lato.ttf", 40, false}, "Hello"), 1.8f * hello);
    EXPECT_EQ(measurer.getWidth(lato, ""), 0);
    EXPECT_GT(measurer.getLineHeight(lato), 20);
    EXPECT_GT(measurer.getWidth(lato,
                                "a\xFF"
                                "b"),
              0)
        << "bad bytes are measured, not fatal";
}

// A label that zooms asks for a new point size every frame: the open faces stay bounded, and a
// face closed on the way opens again with the same metrics.
TEST_F(SdlTextMeasurerTest, OpenFacesStayBoundedWhileALabelZooms) {
    const float first = measurer.getWidth(lato, "Zoom");
    const float firstCjk = measurer.getWidth(cjk, CJK);
    // 200 sizes of two fonts make 400 different requests, and the limit is checked after each
    // pair.
    for (int points = 8; points < 208; ++points) {
        measurer.getWidth(TextFont{"fonts/Lato.ttf", static_cast<float>(points), false}, "Zoom");
        measurer.getWidth(TextFont{"Arial", static_cast<float>(points), true}, CJK);
        ASSERT_LE(measurer.getOpenFaceCount(), SdlTextMeasurer::MAX_FACES);
    }
    // Exact equality: a face that was closed and opened again must measure the same as before.
    EXPECT_EQ(measurer.getWidth(lato, "Zoom"), first);
    EXPECT_EQ(measurer.getWidth(cjk, CJK), firstCjk);
    EXPECT_TRUE(measurer.providesGlyphs(TextFont{"Arial", 20, true}, CJK)) << "a system font still finds its CJK face";
}

TEST_F(SdlTextMeasurerTest, GlyphCoverage) {
    // The newline has no glyph to draw, so it must not count as missing.
    EXPECT_TRUE(measurer.providesGlyphs(lato, "Caf\xC3\xA9\n"));
    EXPECT_FALSE(measurer.providesGlyphs(lato, CJK));
    EXPECT_TRUE(measurer.providesGlyphs(cjk, CJK));
    EXPECT_GT(measurer.getWidth(cjk, CJK), 30);

    // A font that cannot be opened gives false, zero width and a null face, so callers of getFace
    // have to check for null.
    TextFont missing{"fonts/NoSuchFont.ttf", 20, false};
    EXPECT_FALSE(measurer.providesGlyphs(missing, "a"));
    EXPECT_EQ(measurer.getWidth(missing, "a"), 0);
    EXPECT_EQ(measurer.getFace(missing, "a"), nullptr);
}

TEST_F(SdlTextMeasurerTest, SystemFontsCoverLatinAndCjkTexts) {
    TextFont bold{"Arial-Bold", 20, true};
    TextFont regular{"Arial", 20, true};
    EXPECT_TRUE(measurer.providesGlyphs(bold, "Bold"));
    EXPECT_TRUE(measurer.providesGlyphs(bold, CJK));
    EXPECT_TRUE(measurer.providesGlyphs(TextFont{"", 20, true}, CJK));
    // A wider result shows that the bold face is really used and not the regular one under another
    // name.
    EXPECT_GT(measurer.getWidth(bold, "Bold text"), measurer.getWidth(regular, "Bold text"));
    // The face depends on the text as well as the font: one system font name leads to different
    // faces for Latin and CJK.
    EXPECT_NE(measurer.getFace(bold, "abc"), measurer.getFace(bold, CJK));
    EXPECT_EQ(measurer.getFace(bold, "abc"), measurer.getFace(TextFont{"Arial-BoldMT", 20, true}, "abc"));
}

TEST_F(SdlTextMeasurerTest, LabelsFallBackToTheSystemFontForMissingGlyphs) {
    engine::TextMeasurer::setCurrent(&measurer);
    engine::Label* label = engine::Label::createWithTTF(engine::TTFConfig("fonts/Lato.ttf", 20), CJK);
    // Lato has no such glyphs and no system font is set yet, so the label measures as empty.
    EXPECT_EQ(label->getContentSize().width, 0);
    label->setSystemFontName("Arial-Bold");
    label->setSystemFontSize(20);
    EXPECT_GT(label->getContentSize().width, 30);

    engine::Label* wrapped =
        engine::Label::createWithTTF(engine::TTFConfig("fonts/Lato.ttf", 20), "one two three four");
    float width = wrapped->getContentSize().width;
    // Half the natural width forces at least two lines; a height of 0 leaves the height to follow
    // from the lines.
    wrapped->setDimensions(width / 2, 0);
    EXPECT_GE(wrapped->getLines().size(), 2u);
    // The label reports the width it was given, not that of its longest line.
    EXPECT_EQ(wrapped->getContentSize().width, width / 2);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height,
                    measurer.getLineHeight(lato) * static_cast<float>(wrapped->getLines().size()));
}

}  // namespace
