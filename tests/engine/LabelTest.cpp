#include "engine/scene/Label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/TextMeasurer.h"

namespace engine {
namespace {

using Lines = std::vector<std::string>;

// Labels measured by the fixed-metric measurer: at size 20 a character is 10 wide and a line 24
// high.
class LabelTest : public ::testing::Test {
  protected:
    void SetUp() override { TextMeasurer::resetForTests(); }
    // No frame runs in these tests, so nothing else empties the autorelease pool that the labels
    // are left in.
    void TearDown() override {
        TextMeasurer::resetForTests();
        AutoreleasePool::getInstance()->clear();
    }
    static Label* ttf(const std::string& text) {
        return Label::createWithTTF(TTFConfig("fonts/Lato.ttf", 20), text);
    }
    // The default measurer is the one in use after a reset, so glyphs marked as missing here
    // affect the labels of the test.
    static FixedMetricMeasurer& fixed() { return *FixedMetricMeasurer::getDefault(); }
};

TEST_F(LabelTest, ContentSizeIsTheMeasuredText) {
    Label* label = ttf("Hello");
    // Five characters of 10 give 50, on one line of 24.
    EXPECT_EQ(label->getContentSize(), Size(50, 24));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::LEFT);
    EXPECT_EQ(label->getLines(), Lines{"Hello"});

    // Width counts code points, not bytes: 3 × 10 = 30, where bytes would give 90.
    label->setString("\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89");  // three code points, nine bytes
    EXPECT_EQ(label->getContentSize(), Size(30, 24));
    label->setString("two\nlines here");
    // The widest line decides: "lines here" has 10 characters, so 100, and two lines are 48 high.
    EXPECT_EQ(label->getContentSize(), Size(100, 48));
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_TRUE(label->getLines().empty());
}

TEST_F(LabelTest, SystemFontLabels) {
    Label* label = Label::createWithSystemFont("Hi", "Arial", 30);
    EXPECT_TRUE(label->isSystemFontLabel());
    EXPECT_EQ(label->getFont().name, "Arial");
    EXPECT_TRUE(label->getFont().systemFont);
    EXPECT_EQ(label->getContentSize(), Size(30, 36));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::LEFT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::TOP);
    EXPECT_EQ(label->getOutlineSize(), 0);
}

TEST_F(LabelTest, MissingGlyphsGiveWidthZeroUntilTheSystemFontTakesOver) {
    // The glyph is missing from this font only; other font names still provide it.
    fixed().setMissingGlyphs("fonts/Lato.ttf", "\xE4\xB8\x80");
    Label* label = Label::createWithTTF(
        TTFConfig("fonts/Lato.ttf", 20, GlyphCollection::DYNAMIC, nullptr, false, 1), "ab\xE4\xB8\x80");
    // One missing glyph empties the whole label, although "ab" alone would be 20 wide.
    EXPECT_EQ(label->getContentSize().width, 0);
    EXPECT_TRUE(label->getLines().empty());
    EXPECT_EQ(label->getOutlineSize(), 1);

    // Setting a system font name switches the label over; the text is kept and measured again as 3
    // × 10.
    label->setSystemFontName("Arial-Bold");
    label->setSystemFontSize(20);
    EXPECT_TRUE(label->isSystemFontLabel());
    EXPECT_EQ(label->getContentSize(), Size(30, 24));
    EXPECT_EQ(label->getOutlineSize(), 0);

    // A TTF config switches back, and the missing glyph counts again until the text no longer
    // contains it.
    label->setTTFConfig(TTFConfig("fonts/Lato.ttf", 20));
    EXPECT_EQ(label->getContentSize().width, 0);
    label->setString("ab");
    EXPECT_EQ(label->getContentSize().width, 20);
}

TEST_F(LabelTest, DimensionsWrapTheTextAndFixTheWidth) {
    struct Case {
        const char* text;
        float width;
        // At 10 per character, "one two three" needs 130: a width of 130 just holds it, while 100
        // cuts it after "one two" (70). In the 25 wide row two characters take 20 and a third
        // would need 30. An empty line between two breaks is kept.
        Lines lines;
    } cases[] = {
        {"one two three", 100, {"one two", "three"}},
        {"one two three", 130, {"one two three"}},
        {"abcdefghijkl", 50, {"abcde", "fghij", "kl"}},  // a word wider than a line breaks
        {"ab cdefghijkl m", 50, {"ab", "cdefg", "hijkl", "m"}},
        {"first\n\nthird line", 60, {"first", "", "third", "line"}},
        {"\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B",
         25,
         {"\xE4\xB8\x80\xE4\xBA\x8C", "\xE4\xB8\x89\xE5\x9B\x9B"}},  // cut between code points
        {"x", 5, {"x"}},                                             // at least one character a line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = ttf(c.text);
        label->setDimensions(c.width, 0);
        EXPECT_EQ(label->getLines(), c.lines);
        // The width is the one asked for, not the measured one: "x" is 10 wide but reports 5. A
        // height of 0 follows the lines, so four lines give 96.
        EXPECT_EQ(label->getContentSize(), Size(c.width, 24.0f * static_cast<float>(c.lines.size())));
    }

    Label* label = ttf("one two three");
    // A height above 0 is fixed as well: the two lines need 48, yet the label reports 100.
    label->setDimensions(100, 100);
    EXPECT_EQ(label->getContentSize(), Size(100, 100));
    // Zero lifts both limits, and the text goes back to a single line.
    label->setDimensions(0, 0);
    EXPECT_EQ(label->getContentSize(), Size(130, 24));
}

TEST_F(LabelTest, MaxLineWidthWrapsButKeepsTheWidestLine) {
    // The last argument is the maximum line width. It wraps just as a fixed width of 100 does, but
    // the size shrinks to the widest line, "one two" at 70.
    Label* label =
        Label::createWithTTF(TTFConfig("fonts/Lato.ttf", 20), "one two three", TextHAlignment::CENTER, 100);
    EXPECT_EQ(label->getLines(), (Lines{"one two", "three"}));
    EXPECT_EQ(label->getContentSize(), Size(70, 48));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
}

TEST_F(LabelTest, InvalidUtf8IsShownAsReplacementCharacters) {
    // The literal is split because "b" is a hex digit and would otherwise become part of the \xFF
    // escape. The byte 0xFF never occurs in valid UTF-8 and turns into one character, so the width
    // is 3 × 10.
    Label* label =
        ttf("a\xFF"
            "b");
    EXPECT_EQ(label->getContentSize().width, 30);
    EXPECT_EQ(label->getLines(), Lines{"a\xEF\xBF\xBD"
                                       "b"});
}

TEST_F(LabelTest, EffectsAlignmentAndColourState) {
    Label* label = ttf("x");
    EXPECT_FALSE(label->isShadowEnabled());
    label->enableShadow(Color4B(0, 0, 0, 127), Size(3, -3), 1);
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowOffset(), Size(3, -3));
    EXPECT_EQ(label->getShadowBlurRadius(), 1);
    label->disableEffect();
    EXPECT_FALSE(label->isShadowEnabled());

    label->setVerticalAlignment(TextVAlignment::CENTER);
    label->setHorizontalAlignment(TextHAlignment::RIGHT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::CENTER);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::RIGHT);

    label->setTextColor(Color4B(176, 176, 176, 255));
    // The node's colour multiplies the text colour channel by channel: 176 × 255 / 255 = 176, 176
    // × 0 = 0 and 176 × 128 / 255 = 88 after dropping the fraction.
    label->setColor(Color3B(255, 0, 128));
    RenderQueue queue;
    label->draw(queue, AffineTransform::IDENTITY);
    // An ASSERT, because the lines below index the first item.
    ASSERT_EQ(queue.items().size(), 1u);
    EXPECT_EQ(queue.items()[0].node, label);
    EXPECT_EQ(queue.items()[0].color, Color4B(176, 0, 88, 255));
    EXPECT_EQ(queue.items()[0].size, Size(10, 24));

    label->setString("");
    RenderQueue empty;
    label->draw(empty, AffineTransform::IDENTITY);
    EXPECT_TRUE(empty.items().empty());
}

TEST_F(LabelTest, TheCurrentMeasurerIsUsed) {
    // Counts bytes at 7 each with lines of 9, so "abc" gives 21 × 9, a size that the default
    // measurer would not produce.
    struct Wide : FixedMetricMeasurer {
        float getWidth(const TextFont&, const std::string& text) override {
            return 7.0f * static_cast<float>(text.size());
        }
        float getLineHeight(const TextFont&) override { return 9; }
    } wide;
    TextMeasurer::setCurrent(&wide);
    EXPECT_EQ(TextMeasurer::getCurrent(), &wide);
    EXPECT_EQ(ttf("abc")->getContentSize(), Size(21, 9));
    // Null brings back the default. It also has to happen before `wide`, which lives on the stack,
    // goes out of scope.
    TextMeasurer::setCurrent(nullptr);
    EXPECT_EQ(TextMeasurer::getCurrent(), FixedMetricMeasurer::getDefault());
}

TEST_F(LabelTest, AnOutlineGrowsTheMeasuredBox) {
    struct Case {
        const char* name;
        int outline;
        std::string text;
        float dimensionWidth;
        Size expected;
    };
    // The outline adds twice its size once to the whole box: with 2, 30 × 24 becomes 34 × 28. Two
    // lines with 1 give 48 + 2 = 50, not 52. With a fixed width of 50 the text wraps into two
    // lines, and only the height grows.
    const std::vector<Case> cases = {
        {"no outline", 0, "abc", 0, Size(30, 24)},
        {"twice the outline in each direction", 2, "abc", 0, Size(34, 28)},
        {"two lines grow once", 1, "abc\nde", 0, Size(32, 50)},
        {"a fixed width stays; the height follows the lines", 1, "aaaa bbbb", 50, Size(50, 50)},
        {"empty text has no box", 3, "", 0, Size(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = Label::createWithTTF(TTFConfig("fonts/Lato.ttf", 20, GlyphCollection::DYNAMIC, nullptr, false,
                                                      c.outline),
                                            c.text);
        // A width of 0 in the table means that no dimensions are set.
        if (c.dimensionWidth > 0) label->setDimensions(c.dimensionWidth, 0);
        EXPECT_EQ(label->getContentSize(), c.expected);
    }
    // System fonts draw no outline.
    Label* system = Label::createWithSystemFont("abc", "Arial", 20);
    // The config brings an outline of 2, which must no longer count once the system font is back:
    // the size is 30 × 24, not 34 × 28.
    system->setTTFConfig(TTFConfig("fonts/Lato.ttf", 20, GlyphCollection::DYNAMIC, nullptr, false, 2));
    system->setSystemFontName("Arial");
    EXPECT_EQ(system->getContentSize(), Size(30, 24));
}

TEST_F(LabelTest, DrawsATextItemDescribingItsLayout) {
    Label* label = Label::createWithTTF(TTFConfig("fonts/Lato.ttf", 20, GlyphCollection::DYNAMIC, nullptr, false, 1),
                                        "one two", TextHAlignment::CENTER);
    // "one two" needs 70, so it wraps into two lines: 48 plus 2 for the outline makes a box of 40
    // × 50.
    label->setDimensions(40, 0);
    label->setTextColor(Color4B(200, 100, 50, 255));
    label->setColor(Color3B(255, 0, 255));
    // Opacity scales the alpha: 255 × 51 / 255 = 51. With the node colour above, the item's colour
    // becomes (200, 0, 50, 51).
    label->setOpacity(51);
    label->enableShadow(Color4B(0, 0, 0, 127), Size(3, -3), 1);
    label->setPosition(100, 100);
    RenderQueue queue;
    label->visit(queue, AffineTransform::IDENTITY);
    // Outline and shadow travel inside the one text item and add none of their own.
    ASSERT_EQ(queue.items().size(), 1u);
    const DrawItem& item = queue.items()[0];
    EXPECT_EQ(item.kind, DrawItem::Kind::TEXT);
    ASSERT_NE(item.text, nullptr);
    EXPECT_EQ(item.text->lines, (Lines{"one", "two"}));
    EXPECT_EQ(item.text->font.name, "fonts/Lato.ttf");
    EXPECT_EQ(item.text->font.size, 20);
    EXPECT_EQ(item.text->lineHeight, 24);
    EXPECT_EQ(item.text->color, Color4B(200, 0, 50, 51));
    EXPECT_EQ(item.text->hAlignment, TextHAlignment::CENTER);
    EXPECT_EQ(item.text->wrapWidth, 40);
    EXPECT_EQ(item.text->outlineSize, 1);
    EXPECT_TRUE(item.text->shadow);
    EXPECT_EQ(item.text->shadowOffset, Size(3, -3));
    // The text box (40 × 2 lines + outline) centred on the position, texture corners 0..1.
    ASSERT_EQ(item.vertices.size(), 6u);
    // Centred on (100, 100), the 40 × 50 box runs from 80 to 120 in x and from 75 to 125 in y. The
    // corner with the smaller y has v = 1, so v runs against y.
    EXPECT_EQ(item.vertices[0].x, 80);
    EXPECT_EQ(item.vertices[0].y, 75);
    EXPECT_EQ(item.vertices[0].v, 1);
    EXPECT_EQ(item.vertices[2].x, 120);
    EXPECT_EQ(item.vertices[2].y, 125);
    EXPECT_EQ(item.vertices[2].u, 1);

    label->setString("");
    // The queue still holds the first item, so it is cleared to show that an empty label adds
    // nothing.
    queue.clear();
    label->visit(queue, AffineTransform::IDENTITY);
    EXPECT_TRUE(queue.items().empty());
}

TEST(FixedMetricMeasurerTest, MetricsAndMissingGlyphs) {
    FixedMetricMeasurer m;
    TextFont lato{"fonts/Lato.ttf", 30, false};
    EXPECT_EQ(m.getWidth(lato, "abcd"), 60);
    // Two bytes but one character, so 15 and not 30.
    EXPECT_EQ(m.getWidth(lato, "\xC3\xA9"), 15);
    EXPECT_EQ(m.getLineHeight(lato), 36);
    EXPECT_TRUE(m.providesGlyphs(lato, "anything"));
    // Each character of the string is marked on its own; one of them in a text is enough to fail
    // it.
    m.setMissingGlyphs("fonts/Lato.ttf", "\xE4\xB8\x80z");
    EXPECT_FALSE(m.providesGlyphs(lato, "az"));
    EXPECT_FALSE(m.providesGlyphs(lato, "\xE4\xB8\x80"));
    EXPECT_TRUE(m.providesGlyphs(lato, "ab"));
    // The marks belong to the font name, so another font still has the "z".
    EXPECT_TRUE(m.providesGlyphs(TextFont{"Arial", 30, true}, "az"));
    m.clearMissingGlyphs();
    EXPECT_TRUE(m.providesGlyphs(lato, "az"));
}

}  // namespace
}  // namespace engine
