/*
 * Builds the general settings screen and the language list from their layout dictionaries. Both
 * create an empty view, load it through init() and fill it in display(), where the objects are
 * added first and the boxes are then ticked to match the stored settings. Names tie the views to
 * their controllers: a control's object name is what the controller compares when it is pressed.
 * The language list also owns a radio group that links its check boxes.
 */
#include "screens/menu/GameSettingsScreen.h"

#include "core/Localiser.h"
#include "engine/base/Log.h"
#include "engine/ui/MenuItem.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "core/DisplayHelper.h"
#include "net/platform/SoundHelper.h"
#include "ui/QMCheckBox.h"
#include "ui/RadioGroup.h"

namespace pool {

namespace {

constexpr int PANEL_Z_ORDER = 101;

// The cast gives null for a missing object or one of another type, so a name without a check box
// is skipped and the rest of the screen still builds.
void check(const BasicScreen* view, const std::string& name, bool checked) {
    if (auto* box = dynamic_cast<QMCheckBox*>(view->getObject(name)))
        box->setChecked(checked);
}

void raise(const BasicScreen* view, const std::string& name) {
    if (engine::Node* node = view->getObject(name))
        node->setLocalZOrder(PANEL_Z_ORDER);
}

}  // namespace

GameSettingsScreen* GameSettingsScreen::create() {
    auto* view = new GameSettingsScreen();
    view->autorelease();
    return view;
}

bool GameSettingsScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {LANGUAGE_SHEET}, true, true);
}

void GameSettingsScreen::display() {
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams{}, this);
    raise(this, "cmp_settings_panel_small_1");
    // The registration id selects one of two layouts. The boxes for settings 4 to 7 are ticked
    // only in the first branch, after addObjects() has run, because check() finds them by name.
    if (!DeviceNotificationHelper::getRegistrationId().empty()) {
        addObjects(SCREEN_NAME, PUSH_LAYOUT, InitParams{}, this);
        check(this, "chk_setting_4", DeviceNotificationHelper::isPostNotificationEnabled("m"));
        check(this, "chk_setting_5", DeviceNotificationHelper::isPostNotificationEnabled("l"));
        check(this, "chk_setting_6", DeviceNotificationHelper::isPostNotificationEnabled("c"));
        check(this, "chk_setting_7", DeviceNotificationHelper::isNotificationSoundEnabled());
        raise(this, "cmp_settings_panel_large_1");
    } else {
        addObjects(SCREEN_NAME, SERVICES_LAYOUT, InitParams{}, this);
        raise(this, "cmp_settings_panel_small_2");
    }
    // The current language's flag, pressed to choose another.
    const std::string flag = FLAG_PREFIX + Localiser::getCurrentLanguage();
    if (engine::MenuItem* button = addButton(flag, getPositionFromDict(layout, LANGUAGE_BUTTON), this)) {
        button->setScale(LANGUAGE_BUTTON_SCALE);
        // The flag's name changes with the language ("cmp_" plus the code), so the button is
        // stored under a fixed key. It is the same string that GameSettingsScreenState::execute()
        // compares for the language button.
        setObject(LANGUAGE_BUTTON, button);
    } else {
        engine::log("GameSettingsScreen: no flag %s", flag.c_str());
    }
    check(this, "chk_setting_1", isMusicEnabled());
    check(this, "chk_setting_2", isSoundEnabled());
    align(TITLE, static_cast<int>(Alignment::TOP));
    QuillmoorScreen::display();
}

LanguageSettingScreen* LanguageSettingScreen::create() {
    auto* view = new LanguageSettingScreen();
    view->autorelease();
    return view;
}

// Balances the retain() in display(). The group is still null if the view goes away before it was
// displayed.
LanguageSettingScreen::~LanguageSettingScreen() {
    if (radioGroup_) {
        radioGroup_->cleanup();
        radioGroup_->release();
    }
}

// Counts upwards from 1 and stops at the first number that lacks one of its three positions, so a
// row counts only when it is complete. With names and flags for 1 to 3 but boxes for 1 and 2, the
// search for "pos_tab_3" fails while n is 2, and 2 is returned.
size_t LanguageSettingScreen::countPlaces(const engine::ValueMap& layout) {
    size_t n = 0;
    for (;; ++n) {
        const std::string number = std::to_string(n + 1);
        for (const char* key : {"pos_language_", "pos_flag_", "pos_tab_"})
            if (layout.find(key + number) == layout.end())
                return n;
    }
}

void LanguageSettingScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // The group comes after the base class so that it has the last word on its boxes and can keep
    // the checked one disabled. It is null until display() has run.
    if (radioGroup_)
        radioGroup_->setEnabled(enabled);
}

bool LanguageSettingScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, true, true);
}

void LanguageSettingScreen::display() {
    radioGroup_ = RadioGroup::create();
    radioGroup_->retain();
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams{}, this);
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    // The same shift goes to the name, the flag and the box, which keeps the parts of a row in
    // line.
    const engine::Vec2 lift(0, DisplayHelper::getVerticalAlignOffset() * 0.5f);
    const std::vector<std::string> languages = Localiser::getSupportedLanguages();
    // Languages beyond the layout's places are left out rather than drawn on top of each other.
    const size_t places = countPlaces(layout);
    if (languages.size() > places)
        engine::log("LanguageSettingScreen: %zu languages, places for %zu", languages.size(), places);
    for (size_t i = 0; i < languages.size() && i < places; ++i) {
        const std::string& code = languages[i];
        const std::string n = std::to_string(i + 1);
        addLabel(Localiser::getText(NAME_PREFIX + code), getPositionFromDict(layout, "pos_language_" + n) + lift,
                 SCREEN_NAME, "pos_language", this);
        addImage(GameSettingsScreen::FLAG_PREFIX + code, getPositionFromDict(layout, "pos_flag_" + n) + lift, this);
        auto* box = dynamic_cast<QMCheckBox*>(addCheckbox(BOX, getPositionFromDict(layout, "pos_tab_" + n) + lift, this));
        if (!box)
            continue;
        // The language code in the key lets check() below find the current language's box, and
        // changeLanguage() cuts the code off a name of this form.
        setObject(BOX + code, box);
        radioGroup_->addButton(box);
    }
    check(this, BOX + Localiser::getCurrentLanguage(), true);
    align(TITLE, static_cast<int>(Alignment::TOP));
    QuillmoorScreen::display();
}

}  // namespace pool
