#pragma once

#include "ui/QuillmoorScreen.h"

namespace pool {

class RadioGroup;

// The general settings: music and sound switches, resetting the gameplay hints, the blocked
// players, and the language button with the current language's flag; with a push registration
// id also the three notification kinds and the notification sound, without one the button to the
// store page of the platform's services package. A full screen. GUI thread.
class GameSettingsScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "settings_general";
    static constexpr const char* PUSH_LAYOUT = "settings_general_android";
    static constexpr const char* SERVICES_LAYOUT = "settings_general_google_play";
    static constexpr const char* LANGUAGE_SHEET = "language";
    static constexpr const char* LANGUAGE_BUTTON = "pos_button_language";
    static constexpr const char* FLAG_PREFIX = "cmp_";
    static constexpr const char* TITLE = "loc_general_settings";
    static constexpr float LANGUAGE_BUTTON_SCALE = 0.75f;

    // Autoreleased; init() loads it asynchronously, and it then becomes the current screen.
    static GameSettingsScreen* create();

    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getScreenName() const override { return SCREEN_NAME; }

  private:
    GameSettingsScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

// The language list: one row per language the display database has texts for, each with its
// name, its flag and a radio check box, the current language checked. Its labels stay in the
// language it was built in. A full screen. GUI thread.
class LanguageSettingScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "language";
    static constexpr const char* TITLE = "loc_language";
    static constexpr const char* BOX = "chk_language";
    static constexpr const char* NAME_PREFIX = "language_";

    // Autoreleased; init() loads it asynchronously, and it then becomes the current screen.
    static LanguageSettingScreen* create();
    ~LanguageSettingScreen() override;

    // How many rows the layout has places for (positions 1 to n of names, flags and boxes).
    static size_t countPlaces(const engine::ValueMap& layout);

    bool init();
    using QuillmoorScreen::init;
    void display() override;
    // The checked box stays disabled whatever the view's state.
    void setEnabled(bool enabled) override;
    std::string getScreenName() const override { return SCREEN_NAME; }
    RadioGroup* getRadioGroup() const { return radioGroup_; }

  private:
    LanguageSettingScreen() : QuillmoorScreen(SCREEN_NAME) {}

    RadioGroup* radioGroup_ = nullptr;
};

}  // namespace pool
