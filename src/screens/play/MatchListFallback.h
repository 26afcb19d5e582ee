#pragma once

#include <string>

namespace pool {

class ScreenState;

// The way out of a match screen that finds nothing it can show (no current match, or a replay
// without its moves): the match list, with the error shown there for 3.0 s. `from` keeps the
// waiter that shows the error once the match list has been shown. The text is the match
// controller's last error when it has one, else the localised `fallbackText`. GUI thread.
namespace match_list_fallback {

// For a show(): shows the match list and returns it as the controller to make current.
ScreenState* show(ScreenState* from, const std::string& fallbackText);
// Anywhere else: changes to the match list.
void change(ScreenState* from, const std::string& fallbackText);

}  // namespace match_list_fallback
}  // namespace pool
