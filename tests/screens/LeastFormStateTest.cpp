#include <gtest/gtest.h>

#include <filesystem>

#include "app/ProcessReset.h"
#include "engine/res/FileUtils.h"
#include "engine/ui/MenuItem.h"
#include "screens/StartScreenFixture.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/shop/GemShopScreenState.h"
#include "screens/shop/CueManagementScreenState.h"
#include "screens/social/ChatScreenState.h"

namespace pool::testing {
namespace {

class LeastFormStateTest : public StartScreenFixture {
  protected:
    void SetUp() override {
        StartScreenFixture::SetUp();
        // The built package (<build>/tests/<suite> -> <build>/assets) holds the shared sheets.
        engine::FileUtils::getInstance()->addSearchPath(
            (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets").string() +
            "/");
    }

    static engine::MenuItem* backButton() {
        return dynamic_cast<engine::MenuItem*>(
            BasicScreen::getCurrentScreen()->getObject(LeastFormState::BACK_BUTTON));
    }
};

TEST_F(LeastFormStateTest, ShowsAPlainViewWithItsTitleAndAWayBack) {
    ScreenState::changeState(GemShopScreenState::getInstance());
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "gem_shop");
    ASSERT_NE(backButton(), nullptr);
    EXPECT_EQ(ScreenState::getCurrentState(), GemShopScreenState::getInstance());

    // Shown again without force-show, the same view stays.
    BasicScreen* view = BasicScreen::getCurrentScreen();
    GemShopScreenState::getInstance()->show();
    EXPECT_EQ(BasicScreen::getCurrentScreen(), view);
}

TEST_F(LeastFormStateTest, LeadsToThePreviousThenTheStoredStateThenTheMatchList) {
    ScreenState* chat = ChatScreenState::getInstance();
    ScreenState* gems = GemShopScreenState::getInstance();
    ScreenState* cues = CueManagementScreenState::getInstance();

    // Nothing remembered: the match list, shown afresh.
    EXPECT_EQ(gems->back(), LeagueMatchesScreenState::getInstance());
    EXPECT_TRUE(LeagueMatchesScreenState::getInstance()->shouldForceShow());

    ScreenState::storeState(cues);
    EXPECT_EQ(gems->back(), cues);

    chat->storeCurrentStateAsPreviousState(gems);
    EXPECT_EQ(chat->execute(nullptr), chat);
    ScreenState::changeState(chat);
    ScreenState::changeState(chat->execute(backButton()));
    EXPECT_EQ(ScreenState::getCurrentState(), gems);
}

TEST_F(LeastFormStateTest, TheProcessResetReleasesRegisteredSingletons) {
    ScreenState* before = ChatScreenState::getInstance();
    before->retain();
    const unsigned held = before->getReferenceCount();
    resetProcessStateForTests();
    EXPECT_EQ(before->getReferenceCount(), held - 1);
    EXPECT_NE(ChatScreenState::getInstance(), nullptr);
    before->release();
}

}  // namespace
}  // namespace pool::testing
