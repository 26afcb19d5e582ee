#include "screens/play/RematchScreenState.h"

#include "core/Singleton.h"

namespace pool {

RematchScreenState* RematchScreenState::getInstance() {
    static RematchScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new RematchScreenState(); });
}

RematchScreenState::RematchScreenState() : LeastFormState("recent_opponents", "Recent opponents") {}

}  // namespace pool
