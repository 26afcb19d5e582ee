#include "screens/menu/TutorialListScreenState.h"

#include "core/Singleton.h"

namespace pool {

TutorialListScreenState* TutorialListScreenState::getInstance() {
    static TutorialListScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new TutorialListScreenState(); });
}

TutorialListScreenState::TutorialListScreenState() : LeastFormState("tutorial_list", "Tutorials") {}

}  // namespace pool
