#pragma once

namespace pool {

// The result of a call that the Java layer answers later: a social-network operation or a store
// query. For permission requests SUCCESS means granted and FAILED not granted.
enum class RequestStatus : int {
    SUCCESS = 0,
    FAILED = 1,
    CANCELLED = 2,
};

}  // namespace pool
