/*
 * Builds the invitation popup from its layout and adds the opponent's name, taken from the current
 * match, at the layout's marked point.
 */
#include "screens/play/AcceptDeclineScreen.h"

#include "model/MatchController.h"
#include "model/Player.h"
#include "screens/play/MatchPopupHelper.h"

namespace pool {

AcceptDeclineScreen::AcceptDeclineScreen() : QuillmoorScreen(LAYOUT) {}

AcceptDeclineScreen::~AcceptDeclineScreen() = default;

bool AcceptDeclineScreen::init() {
    return QuillmoorScreen::init("", {}, false, true);
}

void AcceptDeclineScreen::display() {
    addObjects(LAYOUT, InitParams{}, nullptr);
    // The match must be made current before display(). If no opponent is found, the popup appears
    // without a name.
    if (const Player* opponent =
            MatchPopupHelper::getOpponent(MatchController::getInstance()->getCurrentMatch(), placeholder_))
        addLabel(opponent->getName(), getPositionFromDict(getLayoutPlist(LAYOUT), OPPONENT_NAME), LAYOUT,
                 OPPONENT_NAME, nullptr);
    QuillmoorScreen::display();
}

}  // namespace pool
