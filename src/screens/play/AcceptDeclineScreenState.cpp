#include "screens/play/AcceptDeclineScreenState.h"

#include "core/Singleton.h"

namespace pool {

AcceptDeclineScreenState* AcceptDeclineScreenState::getInstance() {
    static AcceptDeclineScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new AcceptDeclineScreenState(); });
}

AcceptDeclineScreenState::AcceptDeclineScreenState() : LeastFormState("challenge_popup", "Invitation to a match") {}

}  // namespace pool
