#include "screens/social/ChatScreenState.h"

#include "core/Singleton.h"

namespace pool {

ChatScreenState* ChatScreenState::getInstance() {
    static ChatScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ChatScreenState(); });
}

ChatScreenState::ChatScreenState() : LeastFormState("chat", "Chat") {}

// Back to the table or result that opened the chat.
ScreenState* ChatScreenState::leadOn() {
    return previousOrHome();
}

}  // namespace pool
