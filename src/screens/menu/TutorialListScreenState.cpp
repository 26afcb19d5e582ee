#include "screens/menu/TutorialListScreenState.h"

#include "core/Singleton.h"

namespace pool {

TutorialListScreenState* TutorialListScreenState::getInstance() {
    static TutorialListScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new TutorialListScreenState(); });
}

TutorialListScreenState::TutorialListScreenState() : LeastFormState("tutorial_list", "Tutorials") {}

// Back to the settings menu or the table that opened the list.
ScreenState* TutorialListScreenState::leadOn() {
    return previousOrHome();
}

}  // namespace pool
