/*
 * Runs the two server exchanges behind the blocked-players screen. A loaded view triggers getList,
 * whose answer fills the rows, and a row's button triggers unblock, whose answer removes that row.
 * Both put up a wait dialog first, and both completions fetch the view again because it may be
 * gone by the time the answer arrives.
 */
#include "screens/social/BlockManagementScreenState.h"

#include <cstdint>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "net/BasicPlayer.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/menu/GameSettingsScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

BlockManagementScreenState* BlockManagementScreenState::getInstance() {
    static BlockManagementScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new BlockManagementScreenState(); });
}

ScreenState* BlockManagementScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    // Any button other than back is taken for a row's unblock button; one that carries no positive
    // id is dropped inside unblock.
    if (item)
        unblock(item);
    return this;
}

ScreenState* BlockManagementScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (current && !current->isEnabled())
        return this;
    return GameSettingsScreenState::getInstance();
}

void BlockManagementScreenState::getList() {
    if (BlockManagementScreen* list = getView())
        list->showDialog(Localiser::getText(LIST_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    Json::Value params(Json::objectValue);
    params[RELATIONSHIP_TYPE] = static_cast<int>(BasicPlayer::RelationshipType::BLOCKED);
    ServerRequest::requestServer(LIST_PATH, params, ServerRequest::Method::GET,
                                 visit().complete([this](WebResponse* response) { getListCompletion(response); }));
}

void BlockManagementScreenState::getListCompletion(WebResponse* response) {
    BlockManagementScreen* list = getView();
    if (!list)
        return;
    list->hideDialog(0);
    if (response && response->getError().empty()) {
        list->listUsers(response->getJson());
        return;
    }
    // Some failures are not to be shown here, and for those the method stops with the wait dialog
    // already hidden.
    if (!FailedResponse::isShown(response))
        return;
    // The view must be enabled before back() is called below: back() returns this controller while
    // the current screen is disabled, so the player would stay on an empty list instead of going
    // to the settings.
    list->setEnabled(true);
    FailedResponse::showAfterChange(this, back(), FailedResponse::getText(*response));
}

void BlockManagementScreenState::unblock(engine::MenuItem* button) {
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(button->getUserData()));
    if (id <= 0)
        return;
    if (BlockManagementScreen* list = getView())
        list->showDialog(Localiser::getText(UNBLOCK_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    // The completion receives just the response, so the id is kept here for it to know which row
    // to remove.
    pendingUnblockId_ = id;
    BasicPlayer::sendRelationship(id, BasicPlayer::RelationshipType::NONE,
                                  visit().complete([this](WebResponse* response) { unblockCompletion(response); }));
}

void BlockManagementScreenState::unblockCompletion(WebResponse* response) {
    BlockManagementScreen* list = getView();
    if (!list)
        return;
    if (response && response->getError().empty()) {
        // The row goes only after an answer without an error. On failure it stays, and the button
        // can be used for another try.
        list->unblock(pendingUnblockId_);
        list->showDialog(Localiser::getText(UNBLOCKED_TEXT), BasicScreen::SUCCESS_DIALOG, UNBLOCKED_SECONDS, 0);
        return;
    }
    FailedResponse::show(list, response);
}

}  // namespace pool
