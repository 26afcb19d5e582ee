#pragma once

#include <functional>
#include <string>

#include "java/desktop/DesktopStore.h"

namespace host {

// The sandbox store's own sheet in the desktop window, over the game's scene as a phone's store
// sheet lies over the app: the product's title and price, and the player's choice to pay, to
// cancel, or to have the payment declined. The answer is given once: by a button, or as a
// cancellation when the scene under the sheet goes. fontFile: the TrueType font of its texts.
// GUI thread.
constexpr const char* STORE_SHEET_BUY_BUTTON = "store_sheet_buy";
constexpr const char* STORE_SHEET_CANCEL_BUTTON = "store_sheet_cancel";
constexpr const char* STORE_SHEET_DECLINE_BUTTON = "store_sheet_decline";

void showStoreChoiceDialog(const java::DesktopStore::Product& product, const std::string& fontFile,
                           std::function<void(java::DesktopStore::Outcome)> answer);

}  // namespace host
