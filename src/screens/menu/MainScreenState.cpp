#include "screens/menu/MainScreenState.h"

#include "core/Singleton.h"

namespace pool {

MainScreenState* MainScreenState::getInstance() {
    static MainScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MainScreenState(); });
}

MainScreenState::MainScreenState() : LeastFormState("main_menu", "Main menu") {}

ScreenState* MainScreenState::leadOn() {
    return this;
}

}  // namespace pool
