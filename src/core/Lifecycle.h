#pragma once

namespace pool {

// The application's lifecycle events that services below the screens observe; the screen-state
// machine raises them. GUI thread.
struct Lifecycle {
    // Queued (not dispatched at once) each time the application returns to the foreground.
    static constexpr const char* WILL_ENTER_FOREGROUND = "will_enter_foreground";
};

}  // namespace pool
