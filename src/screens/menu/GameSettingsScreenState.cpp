/*
 * Turns presses on the general settings and the language list into changed settings or a change of
 * screen. Each execute() compares the pressed item's name and returns the next controller, or
 * itself to stay where it is. Both back() methods share isHeld(), which keeps the player on the
 * screen while it is disabled.
 */
#include "screens/menu/GameSettingsScreenState.h"

#include <json/value.h>

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "engine/base/Log.h"
#include "engine/ui/MenuItem.h"
#include "net/ServerRequest.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/SoundHelper.h"
#include "screens/menu/GameSettingsScreen.h"
#include "screens/menu/SettingsScreenState.h"
#include "screens/menu/UpdateGooglePlayScreenState.h"
#include "screens/social/BlockManagementScreenState.h"
#include "ui/PoolTutorial.h"
#include "ui/QMCheckBox.h"

namespace pool {

namespace {

// Reads the state the box shows now, so a handler stores that value and does not toggle the old
// one. An item that is null or no check box counts as unchecked.
bool isChecked(engine::MenuItem* item) {
    auto* box = dynamic_cast<QMCheckBox*>(item);
    return box && box->isChecked();
}

// Without a current screen nothing is held, and back() goes ahead.
bool isHeld() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    return current && !current->isEnabled();
}

}  // namespace

GameSettingsScreenState* GameSettingsScreenState::getInstance() {
    static GameSettingsScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new GameSettingsScreenState(); });
}

ScreenState* GameSettingsScreenState::execute(engine::MenuItem* item) {
    // A null item gives an empty name, which matches no branch, so the press is ignored.
    const std::string name = item ? item->getName() : std::string();
    if (name == BACK_BUTTON)
        return back();
    // The letters "m", "l" and "c" must stay paired with the boxes as in
    // GameSettingsScreen::display(), which reads the same settings to tick them.
    if (name == MUSIC_BOX)
        setMusicEnabled(isChecked(item));
    else if (name == SOUND_BOX)
        setSoundEnabled(isChecked(item));
    else if (name == RESET_HINTS_BUTTON)
        PoolTutorial::resetHints();
    else if (name == MATCH_PUSH_BOX)
        DeviceNotificationHelper::setPostNotificationEnabled("m", isChecked(item));
    else if (name == LIVE_PUSH_BOX)
        DeviceNotificationHelper::setPostNotificationEnabled("l", isChecked(item));
    else if (name == CHAT_PUSH_BOX)
        DeviceNotificationHelper::setPostNotificationEnabled("c", isChecked(item));
    else if (name == PUSH_SOUND_BOX)
        DeviceNotificationHelper::setNotificationSoundEnabled(isChecked(item));
    else if (name == SERVICES_BUTTON)
        showLibraryUpdate();
    else if (name == BLOCKED_BUTTON)
        return BlockManagementScreenState::getInstance();
    else if (name == LANGUAGE_BUTTON)
        return LanguageSettingScreenState::getInstance();
    return this;
}

ScreenState* GameSettingsScreenState::back() {
    // The cast gives both arms of the conditional a common type; the two controller classes are
    // not related to each other by inheritance.
    return isHeld() ? static_cast<ScreenState*>(this) : SettingsScreenState::getInstance();
}

void GameSettingsScreenState::showLibraryUpdate() {
    engine::log("update");
    UpdateGooglePlayScreenState::showLibraryUpdate();
}

LanguageSettingScreenState* LanguageSettingScreenState::getInstance() {
    static LanguageSettingScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LanguageSettingScreenState(); });
}

ScreenState* LanguageSettingScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    if (name == BACK_BUTTON)
        return back();
    // Compares only the start of the name, since each box carries its own language code after it.
    // A null item has an empty name and never reaches changeLanguage().
    if (startsWith(name, LanguageSettingScreen::BOX))
        changeLanguage(item);
    return this;
}

ScreenState* LanguageSettingScreenState::back() {
    return isHeld() ? static_cast<ScreenState*>(this) : GameSettingsScreenState::getInstance();
}

void LanguageSettingScreenState::changeLanguage(engine::MenuItem* item) {
    // The item must not be null and its name must begin with the prefix, as execute() ensures. The
    // prefix has 12 characters, so "chk_languagefr" gives "fr"; the bare prefix gives an empty
    // code, and the language stays as it is.
    const std::string code = item->getName().substr(std::string(LanguageSettingScreen::BOX).size());
    if (code.empty())
        return;
    Localiser::setCurrentLanguage(code);
    Json::Value body(Json::objectValue);
    body[LANGUAGE] = code;
    // The player's language on the server; a failure leaves the choice made here as it is.
    ServerRequest::requestServer(USERS_PATH, ServerRequest::getCurrentUser(), body, ServerRequest::Method::PUT,
                                 nullptr);
}

}  // namespace pool
