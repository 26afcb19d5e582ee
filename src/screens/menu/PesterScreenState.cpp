#include "screens/menu/PesterScreenState.h"

#include "core/Singleton.h"
#include "screens/menu/LeagueMatchesScreenState.h"

namespace pool {

PesterScreenState* PesterScreenState::getInstance() {
    static PesterScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new PesterScreenState(); });
}

PesterScreenState::PesterScreenState() : LeastFormState("main_menu", "Main menu") {}

ScreenState* PesterScreenState::leadOn() {
    return LeagueMatchesScreenState::getInstance();
}

}  // namespace pool
