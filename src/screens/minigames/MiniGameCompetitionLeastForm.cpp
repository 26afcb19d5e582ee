/*
 * Holds the event in a counted reference until another replaces it.
 */
#include "screens/minigames/MiniGameCompetitionLeastForm.h"

#include "model/MiniGameCompetition.h"

namespace pool {

void MiniGameCompetitionLeastForm::setMiniGameCompetition(MiniGameCompetition* event) {
    event_ = event;
}

}  // namespace pool
