/*
 * Builds the replay view on top of the play view's display(): the replay layout, a table of its
 * own, the turn indicator and the control panel. The controller's calls for the panel are passed
 * on and do nothing while there is no panel. The static helpers at the end take the view as an
 * argument, so that they also serve a table view that is not a replay view.
 */
#include "screens/play/ReplayScreen.h"

#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "ui/ScreenState.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Event.h"
#include "engine/event/EventListener.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "net/ServerRequest.h"
#include "screens/play/FlippingCoinScreen.h"
#include "table/PoolLayer.h"
#include "table/ReplayPanel.h"

namespace pool {

namespace {

const char* const SHEETS[] = {"balls", "avatar", "level_icons", "table_0", "game_replay"};

}  // namespace

ReplayScreen* ReplayScreen::create() {
    auto* view = new ReplayScreen();
    view->autorelease();
    return view;
}

bool ReplayScreen::init() {
    // The sheets of the play view: the replay shares its pictures and texts.
    return QuillmoorScreen::init(GamePlayScreen::SCREEN_NAME, std::vector<std::string>(std::begin(SHEETS), std::end(SHEETS)),
                                 true, true);
}

void ReplayScreen::display() {
    GamePlayScreen::display();
    InitParams params;
    // The layout's entries for these three names are not added here. The indicator below and
    // setEnabled() still look the stats panel and the menu button up by the same names.
    for (const char* name : {MENU_BUTTON, STATS_PANEL, BACK_BUTTON}) params.skip.insert(name);
    addObjects(GamePlayScreen::SCREEN_NAME, LAYOUT, params, nullptr);
    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    // The title sits in the top bar, off the table's rails: over the bar's layer.
    if (engine::Node* title = getObject(TITLE))
        title->setLocalZOrder(STATS_Z + 1);

    poolLayer = PoolLayer::create();
    if (poolLayer) {
        poolLayer->addTable();
        poolLayer->setIsReplay(true);
        addChild(poolLayer, 0);
    }

    engine::Node* stats = getObject(STATS_PANEL);
    if (engine::Node* indicator = addObject(GamePlayScreen::SCREEN_NAME, INDICATOR,
                                            getPositionFromDict(layout, "pos_player_indicator_2"), {}, playerStatsLayer)) {
        // One layer above the stats panel, or layer 1 when there is no panel. It stays hidden
        // until the controller updates it.
        indicator->setLocalZOrder((stats ? stats->getLocalZOrder() : 0) + 1);
        indicator->setVisible(false);
    }

    replayPanel = ReplayPanel::create();
    if (replayPanel) {
        addChild(replayPanel, PANEL_Z, PANEL_TAG);
        align(replayPanel, Alignment::RIGHT);
    }
    if (boostLayer)
        boostLayer->setVisible(false);
}

void ReplayScreen::setEnabled(bool enabled) {
    GamePlayScreen::setEnabled(enabled);
    // Has to follow the base call, which may have switched the menu button and the table on with
    // the rest of the view.
    if (auto* menu = dynamic_cast<engine::MenuItem*>(getObject(MENU_BUTTON)))
        menu->setEnabled(false);
    if (poolLayer)
        poolLayer->setEnabled(false);
}

void ReplayScreen::replayFinished() {
    if (replayPanel)
        replayPanel->animateReplayPanel(true);
    else
        GamePlayScreen::replayFinished();
}

void ReplayScreen::updateStatsPanel(Match* match) {
    if (!match)
        return;
    // The match keeps its two lists relative to its current user, while the signed-in player's row
    // stays on the left. With the opponent at the table, a user list of 9 and an opponent list of
    // 1 and 2, the left row shows 1 and 2 and the right row 9.
    const bool mover = ServerRequest::getCurrentUser() == match->getCurrentUserId();
    const std::vector<int> left = mover ? match->getUserPocketedBalls() : match->getOpponentPocketedBalls();
    const std::vector<int> right = mover ? match->getOpponentPocketedBalls() : match->getUserPocketedBalls();
    showStatsRow(left, StatsBarPos::PLAYER);
    showStatsRow(right, StatsBarPos::OPPONENT);
}

void ReplayScreen::animateReplayPanel(bool out) {
    if (replayPanel)
        replayPanel->animateReplayPanel(out);
}

void ReplayScreen::toggleAutoReplayButton() {
    if (replayPanel)
        replayPanel->toggleAutoReplayButton();
}

void ReplayScreen::toggleSpeedButton() {
    if (replayPanel)
        replayPanel->toggleSpeedButton();
}

void ReplayScreen::toggleSkipButton(bool exitShown) {
    if (replayPanel)
        replayPanel->toggleSkipButton(exitShown);
}

void ReplayScreen::setBackwardButtonEnable(bool enabled) {
    if (replayPanel)
        replayPanel->setBackwardButtonEnable(enabled);
}

void ReplayScreen::showCoinAnimation(bool won) {
    if (coinScreen) {
        coinScreen->showCoinAnimation(won);
        return;
    }
    // Made once per view; it stays on the view as a dialog after its first toss.
    coinScreen = FlippingCoinScreen::create();
    // Set before init(), which loads the coin's sheets, so the first toss starts when they are in.
    // Later calls take the branch above and pass their own result.
    coinScreen->loadedCallback = [this, won] { coinScreen->showCoinAnimation(won); };
    coinScreen->init();
}

void ReplayScreen::stopReplay(GamePlayScreen* view, bool stopWaitingForMessage) {
    if (!view)
        return;
    if (PoolLayer* table = view->getPoolLayer())
        table->stopPlay();
    view->clearMessageLayer();
    if (engine::Node* indicator = view->getObject(INDICATOR))
        indicator->stopAllActions();
    // The observer is removed from whichever controller is current, which need not be a replay
    // controller. Without the flag the controller still hears the end of the messages.
    if (stopWaitingForMessage)
        if (ScreenState* state = ScreenState::getCurrentState())
            engine::NotificationCenter::getInstance()->removeObserver(state, MESSAGE_ANIMATION_FINISHED);
}

void ReplayScreen::animateGuidelinePanel(GamePlayScreen* view, int guidelineType) {
    engine::Layer* boost = view ? view->getBoostLayer() : nullptr;
    if (!boost)
        return;
    // A standard guideline needs no boost, so the layer is hidden and its buttons are left as they
    // were.
    if (guidelineType == Match::STANDARD_GUIDELINE) {
        boost->setVisible(false);
        return;
    }
    boost->setVisible(true);
    view->updateBoostButtons(guidelineType, true, false);
}

void ReplayScreen::followReplayedGuideline(GamePlayScreen* view) {
    if (!view)
        return;
    // The listener is tied to the view's node, so it ends with the view and the captured pointer
    // is not used after it. The guideline type travels as the value of the event's user data
    // pointer.
    auto* listener = engine::EventListenerCustom::create(Match::GUIDELINE_UPDATED, [view](engine::EventCustom* event) {
        animateGuidelinePanel(view, static_cast<int>(reinterpret_cast<intptr_t>(event->getUserData())));
    });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, view);
}

}  // namespace pool
