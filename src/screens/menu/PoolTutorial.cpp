/*
 * Adds one rule to the base tutorial's button handling: closing the visible popup with its tick
 * set turns off all twelve hints listed below.
 */
#include "screens/menu/PoolTutorial.h"

#include "engine/ui/MenuItem.h"

namespace pool {

ScreenState* PoolTutorial::execute(engine::MenuItem* item) {
    // Both answers are taken before the base handles the press, since that may change the popup's
    // state.
    const bool closing = item && isVisible() && item->getName() == CLOSE_BUTTON;
    const bool allOff = closing && isTicked();
    ScreenState* next = TutorialDeprecated::execute(item);
    if (allOff)
        for (const char* hint :
             {BREAKING_HINT_NAME, STRIPE_HINT_NAME, SOLID_HINT_NAME, CUE_FOUL_HINT_NAME, BLACK_BALL_HINT_NAME,
              BLACK_BALL_FOUL_SOLID_HINT_NAME, BLACK_BALL_FOUL_STRIPE_HINT_NAME, EDGE_FOUL_HINT_NAME,
              WRONG_BALL_FOUL_HINT_NAME, SLIDER_HINT_NAME, BALL_IN_HAND_HINT_NAME, GROUP_OPEN_HINT_NAME})
            setShouldShow(hint, false);
    return next;
}

}  // namespace pool
