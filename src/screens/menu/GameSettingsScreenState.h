#pragma once

#include "ui/ScreenState.h"

namespace pool {

// The general settings' controller: every switch acts at once (the music starts or stops, the
// push bridge shows or hides a kind of notification); the language button opens the language
// list and the blocked-players button their list, both of which come back here. GUI thread.
class GameSettingsScreenState : public ScreenState {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* MUSIC_BOX = "chk_setting_1";
    static constexpr const char* SOUND_BOX = "chk_setting_2";
    static constexpr const char* MATCH_PUSH_BOX = "chk_setting_4";
    static constexpr const char* LIVE_PUSH_BOX = "chk_setting_5";
    static constexpr const char* CHAT_PUSH_BOX = "chk_setting_6";
    static constexpr const char* PUSH_SOUND_BOX = "chk_setting_7";
    static constexpr const char* RESET_HINTS_BUTTON = "btn_framed_blue_wide_0";
    static constexpr const char* BLOCKED_BUTTON = "btn_framed_blue_wide_1";
    static constexpr const char* SERVICES_BUTTON = "btn_framed_blue_wide_4";
    static constexpr const char* LANGUAGE_BUTTON = "pos_button_language";

    static GameSettingsScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // The settings menu; nothing while a dialog is up.
    ScreenState* back() override;
    // Opens the store page of the platform's services package (which leaves the game).
    static void showLibraryUpdate();

  private:
    GameSettingsScreenState() = default;
};

// The language list's controller: a checked box makes its language current at once and tells the
// server; back to the general settings, which are built anew in the chosen language. GUI thread.
class LanguageSettingScreenState : public ScreenState {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* USERS_PATH = "users";
    static constexpr const char* LANGUAGE = "language";

    static LanguageSettingScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // The general settings; nothing while a dialog is up.
    ScreenState* back() override;
    // The box's language (its name after "chk_language") becomes current and goes to the server.
    void changeLanguage(engine::MenuItem* item);

  private:
    LanguageSettingScreenState() = default;
};

}  // namespace pool
