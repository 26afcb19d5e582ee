#include "screens/menu/AdScreenState.h"

#include "core/Singleton.h"

namespace pool {

AdScreenState* AdScreenState::getInstance() {
    static AdScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new AdScreenState(); });
}

AdScreenState::AdScreenState() : LeastFormState("main_menu", "Advertisement") {}

}  // namespace pool
