/*
 * Checks a label made of a text over a stretched picture, first on its own and then as the
 * localiser sets it up. The first tests build it from a font name or a TTFConfig and read back the
 * inner text and picture, whose sizes can be worked out by hand from the fixed character widths.
 * The last test adds font and text rows before it calls the localiser, which finds them by screen
 * and text name. Both fixtures register the picture before a label is made, as create answers null
 * for a missing one.
 */
#include "core/ImageLabel.h"

#include "UiFixture.h"
#include "core/Localiser.h"
#include "core/LocaliserFixture.h"
#include "engine/scene/Label.h"

namespace pool {
namespace {

using testing::addFrame;

// Text metrics come from the fixed-metric measurer: 0.5 x size per character, lines 1.2 x size.
class ImageLabelTest : public testing::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        addFrame("txt_banner.png", 100, 40);
    }
};

TEST_F(ImageLabelTest, PictureStretchesOnlyWhereTheTextNeedsIt) {
    struct Case {
        const char* text;
        engine::Size content;
        float scaleX, scaleY;
    } cases[] = {
        {"Hi", {100, 40}, 1, 1},                   // 20 wide: narrower than the picture minus 10
        {"A long long caption", {200, 40}, 2, 1},  // 190 + 10
        {"", {100, 40}, 1, 1},
    };
    // At size 20 a line is 24 high, which fits the picture's 40, so y keeps its scale of 1 in all
    // three cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ImageLabel* label = ImageLabel::create(c.text, "Arial", 20, "txt_banner.png");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), c.content);
        EXPECT_FLOAT_EQ(label->getImage()->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(label->getImage()->getScaleY(), c.scaleY);
        const engine::Vec2 centre(c.content.width / 2, c.content.height / 2);
        EXPECT_EQ(label->getLabel()->getPosition(), centre);
        EXPECT_EQ(label->getImage()->getPosition(), centre);
        EXPECT_EQ(label->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE);
        EXPECT_EQ(label->getLabel()->getColor(), engine::Color3B::BLACK);
        EXPECT_GT(label->getLabel()->getLocalZOrder(), label->getImage()->getLocalZOrder());
    }
    // A text taller than the picture stretches it in y.
    ImageLabel* tall = ImageLabel::create("Hi", "Arial", 50, "txt_banner.png");
    // One line at size 50 is 60 high, and y gets no margin: 60 / 40 = 1.5. In x the two characters
    // take 50, well within the picture.
    EXPECT_FLOAT_EQ(tall->getImage()->getScaleY(), 60.0f / 40);
    EXPECT_EQ(ImageLabel::create("Hi", "Arial", 20, "txt_missing.png"), nullptr);
}

TEST_F(ImageLabelTest, FontKindFollowsTheLocalisersSystemFonts) {
    EXPECT_TRUE(ImageLabel::create("a", "Arial-Bold", 20, "txt_banner.png")->getLabel()->isSystemFontLabel());
    EXPECT_TRUE(ImageLabel::create("a", "", 20, "txt_banner.png")->getLabel()->isSystemFontLabel());
    engine::Label* file = ImageLabel::create("a", "fonts/Lato.ttf", 20, "txt_banner.png")->getLabel();
    EXPECT_FALSE(file->isSystemFontLabel());
    EXPECT_EQ(file->getTTFConfig().fontFilePath, "fonts/Lato.ttf");

    // The outline is set through the TTFConfig alone, so finding it on the text shows that the
    // config's details are passed on.
    engine::Label* configured =
        ImageLabel::create(
            "a", engine::TTFConfig("fonts/Lato.ttf", 24, engine::GlyphCollection::DYNAMIC, nullptr, false, 1),
            "txt_banner.png")
            ->getLabel();
    EXPECT_EQ(configured->getTTFConfig().outlineSize, 1);
    // A config that names a system font gives a system label, which takes its name and size from
    // the config.
    engine::Label* system =
        ImageLabel::create("a", engine::TTFConfig("Arial", 24), "txt_banner.png")->getLabel();
    EXPECT_TRUE(system->isSystemFontLabel());
    EXPECT_EQ(system->getSystemFontName(), "Arial");
    EXPECT_FLOAT_EQ(system->getSystemFontSize(), 24);
}

TEST_F(ImageLabelTest, SettersReachTheTextAndMaxWidthWrapsOnlyWhenNarrower) {
    ImageLabel* label = ImageLabel::create("A long long caption", "fonts/Lato.ttf", 20, "txt_banner.png");
    label->setColor(engine::Color3B(1, 2, 3));
    EXPECT_EQ(label->getLabel()->getColor(), engine::Color3B(1, 2, 3));
    EXPECT_EQ(label->getImage()->getColor(), engine::Color3B::WHITE);
    // Set before the horizontal one, so that the check below can tell that changing one alignment
    // leaves the other as it was.
    label->getLabel()->setVerticalAlignment(engine::TextVAlignment::BOTTOM);
    label->setHorizontalAlignment(engine::TextHAlignment::RIGHT);
    EXPECT_EQ(label->getLabel()->getHorizontalAlignment(), engine::TextHAlignment::RIGHT);
    EXPECT_EQ(label->getLabel()->getVerticalAlignment(), engine::TextVAlignment::BOTTOM);

    // The caption is 19 x 10 = 190 wide and the whole label 200. A limit of 250 sets no width, and
    // zero dimensions mean unwrapped text; 150 holds 15 characters a line, so the text must break.
    label->resizeToMaxWidth(250);
    EXPECT_EQ(label->getLabel()->getDimensions(), engine::Size::ZERO);
    label->resizeToMaxWidth(150);
    EXPECT_FLOAT_EQ(label->getLabel()->getDimensions().width, 150);
    EXPECT_GT(label->getLabel()->getLines().size(), 1u);
    EXPECT_EQ(label->getContentSize(), engine::Size(200, 40)) << "the image label keeps its size";

    label->setString("Bye");
    EXPECT_EQ(label->getLabel()->getString(), "Bye");
    // The label began with a font file. Naming a system font changes its kind, and the size set
    // afterwards must reach the system font.
    label->setFontName("Arial");
    label->setFontSize(18);
    EXPECT_TRUE(label->getLabel()->isSystemFontLabel());
    EXPECT_FLOAT_EQ(label->getLabel()->getSystemFontSize(), 18);
}

// The localiser applies a screen text's settings to an image label.
class ImageLabelLocaliserTest : public testing::LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        Localiser::setCurrentLanguage(Localiser::ENGLISH);
        addFrame("txt_banner.png", 100, 40);
    }
};

TEST_F(ImageLabelLocaliserTest, RenderAndMaxWidthUseTheScreenTextsSettings) {
    addFont({.screen = "menu",
             .text = "txt_title",
             .red = "10",
             .green = "20",
             .blue = "30",
             .alignment = "tl",
             .shadow = "Y",
             .maxWidth = "150"});
    addFont({.screen = "menu", .text = "txt_free", .maxWidth = "0"});
    addText("txt_title", "en", "Welcome %1");

    ImageLabel* label = ImageLabel::create("A long long caption", "Arial", 20, "txt_banner.png");
    // The flag asks for the text to be set as well, with "Ann" put in for %1. The row's "tl"
    // becomes the top left anchor (0, 1) and a left-aligned text.
    Localiser::renderLabel(label, "menu", "txt_title", true, {"Ann"});
    EXPECT_EQ(label->getLabel()->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0, 1));
    EXPECT_EQ(label->getLabel()->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
    EXPECT_EQ(label->getLabel()->getString(), "Welcome Ann");
    EXPECT_FALSE(label->getLabel()->isShadowEnabled()) << "an image label has no shadow";

    // A maxWidth of 0 in the row means no limit. It is checked before the row with 150, while no
    // width has been set on the text by a resize.
    Localiser::resizeToMaxWidth(label, "menu", "txt_free");
    EXPECT_EQ(label->getLabel()->getDimensions(), engine::Size::ZERO);
    Localiser::resizeToMaxWidth(label, "menu", "txt_title");
    EXPECT_FLOAT_EQ(label->getLabel()->getDimensions().width, 150);

    // Without setting the text, the text stays.
    ImageLabel* kept = ImageLabel::create("Mine", "Arial", 20, "txt_banner.png");
    Localiser::renderLabel(kept, "menu", "txt_title", false);
    EXPECT_EQ(kept->getLabel()->getString(), "Mine");
}

}  // namespace
}  // namespace pool
