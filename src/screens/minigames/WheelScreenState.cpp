/*
 * Runs the prize wheel from loading to result. A new view gets a new Wheel model, whose
 * configuration reply either draws the wheel or shows the no-ticket layer. From then on the node's
 * events drive the flow: the launch spends a ticket and starts sound and peg, the rest leads to
 * the result dialog, and a failure lays out the wheel again. spinning_ blocks the buttons between
 * launch and rest, and sound_ holds the sound that back() may have to stop.
 */
#include "screens/minigames/WheelScreenState.h"

#include <cmath>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "model/TicketsHelper.h"
#include "model/Wheel.h"
#include "net/WebResponse.h"
#include "net/platform/SoundHelper.h"
#include "screens/minigames/MiniGameResultScreen.h"
#include "screens/minigames/MiniGameResultScreenState.h"
#include "screens/minigames/MiniGameSelectionScreenState.h"
#include "screens/minigames/ReboundShotScreenState.h"
#include "screens/minigames/WheelNode.h"
#include "screens/minigames/WheelScreen.h"
#include "table/PoolLayer.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

constexpr MiniGameType PRIZE_WHEEL = MiniGameType::WHEEL;

}  // namespace

WheelScreenState* WheelScreenState::getInstance() {
    static WheelScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new WheelScreenState(); });
}

WheelScreen* WheelScreenState::getView() const {
    return dynamic_cast<WheelScreen*>(BasicScreen::getCurrentScreen());
}

bool WheelScreenState::hasTicket() {
    return hasTicketOf(PRIZE_WHEEL);
}

ScreenState* WheelScreenState::show() {
    visit().begin();
    WheelScreen* view = getCurrentScreenName() == SCREEN_NAME ? getView() : nullptr;
    if (!view) {
        rebuild();
    } else {
        // Back from the result dialog or a purchase: the wheel can be spun again.
        view->removeDialogLayer(MiniGameResultScreen::LAYOUT);
        if (engine::Layer* layer = view->getNotEnoughTicketLayer())
            layer->setVisible(false);
        view->hideAllDialogs(0);
        view->updateTicketAmount();
        // The view has no node if the configuration reply found no ticket or has not drawn the
        // wheel yet, so the model and view are built again.
        if (!view->getWheelNode()) {
            rebuild();
        } else {
            view->setEnabled(true);
            if (!hasTicket()) {
                // This must follow the view's setEnabled(true), which also enables the node.
                // Without a ticket only the wheel stays locked, while the buttons work.
                view->getWheelNode()->setEnabled(false);
                view->showNotEnoughTicketLayer();
            }
        }
    }
    addListener(WheelNode::START_SPIN, [this](engine::EventCustom*) { startSpin(); });
    addListener(WheelNode::END_SPIN, [this](engine::EventCustom*) { endSpin(); });
    addListener(WheelNode::SPIN_FAILED, [this](engine::EventCustom*) { spinFailed(); });
    spinning_ = false;
    return this;
}

void WheelScreenState::rebuild() {
    buildView<WheelScreen>();
}

void WheelScreenState::enterView() {
    wheel_ = engine::RefPtr<Wheel>(new Wheel(0));
    wheel_->release();  // the pointer holds the one reference
    Wheel* wheel = wheel_.get();
    // The captured pointer tells which model asked. If a rebuild has replaced wheel_ by the time
    // the reply arrives, the old reply is dropped.
    wheel->updateConfiguration([this, wheel](WebResponse* response) {
        if (wheel == wheel_.get())
            handleConfigServerResponse(response);
    });
    if (WheelScreen* view = getView())
        view->showDialog(Localiser::getText(LOADING_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
}

void WheelScreenState::handleConfigServerResponse(WebResponse* response) {
    // The view counts only while this controller is current. A good reply still books the ticket
    // states after the player has left; just the drawing is skipped.
    WheelScreen* view = getCurrentState() == this ? getView() : nullptr;
    if (!response || !response->getError().empty()) {
        FailedResponse::show(view, response);
        return;
    }
    const int wft = bookTicketStates(MiniGame::replyOf(response), PRIZE_WHEEL);
    if (!view)
        return;
    // No wheel node is made on this path, and show() takes its absence as the sign to rebuild.
    if (wft == MiniGame::NO_TICKET || !hasTicket()) {
        view->hideAllDialogs(0);
        view->showNotEnoughTicketLayer();
    } else {
        view->displayWheel(wheel_.get());
        view->displayRewards(wheel_.get());
        view->hideAllDialogs(0);
    }
    if (PoolLayer* table = view->getPoolLayer())
        table->setVisible(false);
    view->updateTicketAmount();
}

void WheelScreenState::startSpin() {
    // A free ticket is used up before a counted one. The count stops at 0: 3 becomes 2, and 0
    // stays 0.
    if (Player::hasFreeTickets(PRIZE_WHEEL))
        Player::setHasFreeTickets(PRIZE_WHEEL, false);
    else
        Player::setTickets(std::max(0, Player::getTickets(PRIZE_WHEEL) - 1), PRIZE_WHEEL);
    WheelScreen* view = getView();
    if (view)
        view->updateTicketAmount();
    spinning_ = true;
    WheelNode* node = view ? view->getWheelNode() : nullptr;
    // The velocity is signed by direction, so its size picks the sound: -150 plays the fast one,
    // 119 the slow one, exactly 120 the fast one. Without a node the speed is 0, hence slow.
    const float speed = node ? std::fabs(node->getCurrentVelocity()) : 0;
    sound_ = playSound(speed < FAST_SPEED ? SLOW_SOUND : FAST_SOUND, 1.0f, 1.0f, 0.0f, false);
    if (view) {
        view->setEnabled(false);
        view->startPeg();
    }
}

void WheelScreenState::endSpin() {
    spinning_ = false;
    // The id is forgotten without stopping the sound, so back() leaves it alone from here on.
    sound_ = 0;
    if (WheelScreen* view = getView()) {
        view->stopPeg();
        // The view stays disabled from startSpin() through this delay; show() enables it again on
        // the return from the dialog.
        view->scheduleOnce([](float dt) { showResult(dt); }, RESULT_DELAY, RESULT_KEY);
    }
}

void WheelScreenState::spinFailed() {
    // Nothing was won: a fresh wheel with the server's counts once the message is read.
    spinning_ = false;
    if (WheelScreen* view = getView()) {
        view->stopPeg();
        view->scheduleOnce(
            [this](float) {
                // The flag has to be set before the change, or show() could find the old view
                // still up and reuse it.
                setShouldForceShow(true);
                changeState(this);
            },
            FailedResponse::SECONDS, RESULT_KEY);
    }
}

void WheelScreenState::showResult(float) {
    // Stored before the change, while this state is still the current one, so that the result
    // dialog has a state to return to.
    storeCurrentState();
    changeState(MiniGameResultScreenState::getInstance());
}

ScreenState* WheelScreenState::execute(engine::MenuItem* item) {
    // Every button is ignored during a spin, back included.
    if (spinning_)
        return this;
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    if (name == SKILL_SHOT_BUTTON)
        return ReboundShotScreenState::getInstance();
    if (name == BUY_BUTTON) {
        // A purchase comes back here.
        storeCurrentState();
        const std::string product = TicketsHelper::TICKET_PACKAGES[static_cast<size_t>(PRIZE_WHEEL)];
        setPendingProductId(product);
        buyTicketsPackage(product);
    }
    return this;
}

ScreenState* WheelScreenState::back() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->setEnabled(false);
    // Zero means no sound to stop: none was started, or the spin has ended.
    if (sound_ != 0)
        stopSound(sound_);
    sound_ = 0;
    MatchController::getInstance()->setCurrentMatchId(1);
    return MiniGameSelectionScreenState::getInstance();
}

}  // namespace pool
