#include "screens/play/ForfeitScreen.h"

#include "model/Match.h"
#include "model/MatchController.h"

namespace pool {

ForfeitScreen* ForfeitScreen::create() {
    auto* view = new ForfeitScreen();
    view->autorelease();
    return view;
}

bool ForfeitScreen::init() {
    return QuillmoorScreen::init(LAYOUT, {}, false, true);
}

void ForfeitScreen::display() {
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    InitParams params;
    params.skip.insert(match && match->isKnockoutTournamentMatch() ? GAME_TEXT : TOURNAMENT_TEXT);
    addObjects(LAYOUT, params, nullptr);
    if (engine::Node* background = getObject(BACKGROUND))
        background->setLocalZOrder(background->getLocalZOrder() - 1);
    QuillmoorScreen::display();
}

}  // namespace pool
