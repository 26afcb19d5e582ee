#include "screens/play/PracticePlayScreenState.h"

#include "core/Singleton.h"
#include "screens/menu/TutorialListScreenState.h"

namespace pool {

PracticePlayScreenState* PracticePlayScreenState::getInstance() {
    static PracticePlayScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new PracticePlayScreenState(); });
}

PracticePlayScreenState::PracticePlayScreenState() : LeastFormState("practice", "Practice") {}

// Back to the tutorial list.
ScreenState* PracticePlayScreenState::leadOn() {
    return TutorialListScreenState::getInstance();
}

}  // namespace pool
