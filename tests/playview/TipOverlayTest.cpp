// A gameplay tip over the play screen, built from the packaged tip layout and the tutorial sheet:
// the panel, the tip's own text, the close button and the tick, and nothing of the other tips.
#include "PlayViewFixture.h"
#include "screens/play/PlayScreen.h"
#include "ui/PoolTutorial.h"

namespace pool::testing {
namespace {

using TipOverlayTest = PlayViewFixture;

TEST_F(TipOverlayTest, ATipShowsItsTextWithTheCloseButtonAndTheTick) {
    current();
    PlayScreen* view = open();
    engine::RefPtr<PoolTutorial> tip(view->getTutorial(HintStatus::BREAKING));
    tip->release();
    ASSERT_TRUE(tip->show(view, nullptr, true, nullptr)) << "a fresh installation shows the tips";
    for (const char* name : {"cmp_gameplay_tip_panel", "loc_disable_tips", "loc_gameplay_tip_text_1",
                             PoolTutorial::CLOSE_BUTTON, PoolTutorial::TICK})
        EXPECT_TRUE(shown(view, name)) << name;
    int texts = 0;
    for (int n = 1; n <= 13; ++n)
        texts += view->getObject("loc_gameplay_tip_text_" + std::to_string(n)) != nullptr;
    EXPECT_EQ(texts, 1) << "only the shown tip's text is built";
    step();
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(test::shootFrame(*platform_, engine::Director::getInstance()->getRunningScene(),
                                 "i30-tip-breaking.png", W, H, pixels));
    tip->hide(view);
}

}  // namespace
}  // namespace pool::testing
