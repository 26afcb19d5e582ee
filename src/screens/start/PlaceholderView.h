#pragma once

namespace pool {

// The view a start controller shows until its own screen is built: a game view with only the
// shared sheets (loaded at once, as they hold the dialogs' pictures), shown as the scene after
// the current view is disabled. GUI thread.
void showPlaceholderView(const char* screenName);

}  // namespace pool
