#include "screens/social/ChatScreenState.h"

#include "core/Singleton.h"

namespace pool {

ChatScreenState* ChatScreenState::getInstance() {
    static ChatScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ChatScreenState(); });
}

ChatScreenState::ChatScreenState() : LeastFormState("chat", "Chat") {}

}  // namespace pool
