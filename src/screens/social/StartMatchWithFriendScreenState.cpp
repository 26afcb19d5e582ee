#include "screens/social/StartMatchWithFriendScreenState.h"

#include "core/Singleton.h"
#include "screens/play/StartMatchScreenState.h"

namespace pool {

StartMatchWithFriendScreenState* StartMatchWithFriendScreenState::getInstance() {
    static StartMatchWithFriendScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new StartMatchWithFriendScreenState(); });
}

StartMatchWithFriendScreenState::StartMatchWithFriendScreenState() : LeastFormState("start_match_friend", "Find opponent") {}

ScreenState* StartMatchWithFriendScreenState::leadOn() {
    return StartMatchScreenState::getInstance();
}

}  // namespace pool
