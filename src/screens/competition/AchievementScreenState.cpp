/*
 * Turns button presses on the achievements list into claims and rebuilds the list once a claim has
 * settled. execute routes a press by the button's name to claim or claimAll; both disable the
 * screen and raise awaited_ by one for each completion they wait for. Those completions meet in
 * onClaimComplete, which counts them down and at zero builds a fresh screen, then looks for a
 * level-up. show resets the count and listens for the end of the animation.
 */
#include "screens/competition/AchievementScreenState.h"

#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "engine/ui/MenuItem.h"
#include "model/Achievement.h"
#include "model/Player.h"
#include "screens/competition/LevelUpDialogScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/shop/CreditsShopScreenState.h"
#include "ui/BasicScreen.h"

namespace pool {

AchievementScreenState* AchievementScreenState::getInstance() {
    static AchievementScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new AchievementScreenState(); });
}

ScreenState* AchievementScreenState::show() {
    // A claim of an earlier visit no longer completes here.
    awaited_ = 0;
    ScreenController::show();
    addListener(AchievementScreen::PARTICLE_ANIMATION_FINISHED, [this](engine::EventCustom*) { onClaimComplete(); });
    return this;
}

void AchievementScreenState::initView(AchievementScreen* view) {
    view->init();
    // Seen here: the main menu's badge no longer counts them.
    for (Achievement* achievement : Achievement::getNewAchievements()) {
        achievement->setHasShown(true);
        achievement->save();
    }
}

ScreenState* AchievementScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    if (ScreenState* shop = creditShopForPlusButton(name, this))
        return shop;
    if (name == AchievementScreen::CLAIM_ALL_BUTTON) {
        claimAll();
        return this;
    }
    // The prefix must open the name, so the claim-all button, which has the same text further
    // inside its name, would not match here.
    if (startsWith(name, AchievementScreen::CLAIM_PREFIX))
        claim(item);
    return this;
}

ScreenState* AchievementScreenState::back() {
    return backTo(storedStateOr(PesterScreenState::getInstance()));
}

void AchievementScreenState::claim(engine::MenuItem* button) {
    Achievement* achievement = AchievementScreen::getAchievementOf(button);
    AchievementScreen* screen = getView();
    // Checked before anything is disabled or counted, so a button without an achievement leaves
    // the screen usable and awaited_ unchanged.
    if (!achievement || !screen)
        return;
    screen->setEnabled(false);
    // Two completions are counted, animation and model: the first to arrive takes 2 to 1 and
    // returns early, the second reaches 0 and rebuilds.
    ++awaited_;
    screen->playClaimAnimation(button);
    ++awaited_;
    // The model books the claim whatever is shown; the list is rebuilt only on this visit.
    Achievement::claim(achievement->getId(), visit().complete([this] { onClaimComplete(); }));
}

void AchievementScreenState::claimAll() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(false);
    // No animation is started here, so the model's answer alone brings the count back to zero.
    ++awaited_;
    Achievement::claimAll(visit().complete([this] { onClaimComplete(); }));
}

void AchievementScreenState::onClaimComplete() {
    if (--awaited_ > 0)
        return;
    // A stray completion (a second animation end) must not leave the count below zero.
    awaited_ = 0;
    refreshScreen();
    if (Player::hasLevelledUp()) {
        LevelUpDialogScreenState* levelUp = LevelUpDialogScreenState::getInstance();
        levelUp->storeCurrentStateAsPreviousState(this);
        changeState(levelUp);
    }
}

void AchievementScreenState::refreshScreen() {
    AchievementScreen::create()->init();
}

}  // namespace pool
