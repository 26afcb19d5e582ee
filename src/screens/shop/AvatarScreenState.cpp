#include "screens/shop/AvatarScreenState.h"

#include "core/Singleton.h"

namespace pool {

AvatarScreenState* AvatarScreenState::getInstance() {
    static AvatarScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new AvatarScreenState(); });
}

AvatarScreenState::AvatarScreenState() : LeastFormState("select_avatar", "Avatars") {}

ScreenState* AvatarScreenState::leadOn() {
    return previousOrHome();
}

}  // namespace pool
