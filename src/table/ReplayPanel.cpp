/*
 * Builds a strip of replay controls from a layout and keeps its paired buttons in step with two
 * stored settings, the replay speed and the auto-replay flag. The synchronous base init runs
 * display, which places the captions, registers them by name and derives the first visibility from
 * the settings. The toggles then work on those named objects: they flip what is visible and store
 * the setting that results, so visibility is the panel's own record of its state.
 */
#include "table/ReplayPanel.h"

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "model/MatchController.h"
#include "core/DisplayHelper.h"
#include "table/PlayEvents.h"
#include "ui/QMButton.h"

namespace pool {

namespace {

// Captions laid out by the panel itself: the seven are left out of the layout's object builder.
const char* const CAPTIONS[] = {"loc_autoplay",    "loc_last_turn",   "loc_next_turn",    "loc_skip_ahead",
                                "loc_exit_replay", "loc_fast_replay", "loc_normal_replay"};

}  // namespace

ReplayPanel* ReplayPanel::create() {
    auto* panel = new ReplayPanel();
    panel->autorelease();
    return panel->init() ? panel : nullptr;
}

bool ReplayPanel::init() {
    // No name and no sheets leave just the wallpaper sheet to load, and since the load is
    // synchronous, display() has run before this returns.
    return BasicScreen::init("", {}, false, false);
}

void ReplayPanel::display() {
    InitParams params;
    for (const char* caption : CAPTIONS) params.skip.insert(caption);
    addObjects("game_replay", "game_replay_panel", params, this);

    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    auto caption = [&](const char* name) {
        engine::Label* label = addLocalisedLabel(name, getPositionFromDict(layout, name), this);
        // Registered by name so that flip, isShown and toggleSkipButton can find the label later.
        setObject(name, label);
        return label;
    };
    for (const char* name : {"loc_autoplay", "loc_last_turn", "loc_next_turn"}) caption(name);
    // The pair has to start out opposite, because flip inverts each node on its own.
    if (engine::Node* off = getObject("btn_autoplay_off"))
        off->setVisible(false);

    auto labelOf = [&](const char* button, const char* name) {
        engine::Label* label = caption(name);
        if (auto* target = dynamic_cast<QMButton*>(getObject(button)))
            target->setLabel(label);
    };
    labelOf("btn_skip_ahead", "loc_skip_ahead");
    labelOf("btn_exit_replay", "loc_exit_replay");
    labelOf("btn_fast_replay", "loc_fast_replay");
    labelOf("btn_normal_replay", "loc_normal_replay");

    // The visible button offers the other speed: a stored 1 shows the fast button, any other value
    // the normal one.
    const bool normalSpeed = getConfigInt(REPLAY_SPEED, 1) == 1;
    if (engine::Node* fast = getObject("btn_fast_replay"))
        fast->setVisible(normalSpeed);
    if (engine::Node* normal = getObject("btn_normal_replay"))
        normal->setVisible(!normalSpeed);
    if (auto* label = getObject("loc_fast_replay"))
        label->setVisible(normalSpeed);
    if (auto* label = getObject("loc_normal_replay"))
        label->setVisible(!normalSpeed);

    // The pair starts as switched on, so a disabled setting takes one flip, which writes the same
    // false back.
    if (!MatchController::isAutoReplayEnabled())
        toggleAutoReplayButton();
}

bool ReplayPanel::isShown(const char* name) const {
    const engine::Node* node = getObject(name);
    return node && node->isVisible();
}

void ReplayPanel::flip(const char* first, const char* second) {
    for (const char* name : {first, second})
        if (engine::Node* node = getObject(name))
            node->setVisible(!node->isVisible());
}

void ReplayPanel::toggleAutoReplayButton() {
    flip("btn_autoplay_on", "btn_autoplay_off");
    // Read after the flip; a missing button counts as not shown and stores false.
    MatchController::setAutoReplayEnabled(isShown("btn_autoplay_on"));
}

void ReplayPanel::toggleSpeedButton() {
    flip("btn_fast_replay", "btn_normal_replay");
    flip("loc_fast_replay", "loc_normal_replay");
    // Leaving normal speed hides the fast button, so 3 is stored; the next press shows it again
    // and stores 1.
    setConfigInt(REPLAY_SPEED, isShown("btn_fast_replay") ? 1 : 3, true);
}

void ReplayPanel::toggleSkipButton(bool atEnd) {
    const std::pair<const char*, bool> shown[] = {{"btn_exit_replay", atEnd}, {"loc_exit_replay", atEnd},
                                                  {"btn_skip_ahead", !atEnd}, {"loc_skip_ahead", !atEnd}};
    for (const auto& [name, visible] : shown)
        if (engine::Node* node = getObject(name))
            node->setVisible(visible);
}

void ReplayPanel::setBackwardButtonEnable(bool enabled) {
    if (auto* button = dynamic_cast<QMButton*>(getObject("btn_last_turn")))
        button->setEnabled(enabled);
}

void ReplayPanel::animateReplayPanel(bool out) {
    const engine::Node* background = getObject("cmp_replay_panel");
    const float width = background ? background->getContentSize().width : 0;
    const float align = DisplayHelper::getHorizontalAlignOffset();
    // Ends a slide still under way along with its callback, so a panel called back midway does not
    // report REPLAY_FINISHED.
    stopAllActions();
    if (out) {
        // With a width of 300 and an offset of 20 the panel leaves towards x 320; coming in, it
        // starts at 300 and stops at 20.
        runAction(engine::Sequence::create(
            engine::MoveTo::create(SLIDE_DURATION, engine::Vec2(width + align, 0)),
            engine::CallFunc::create(
                [] { NotificationQueue::pushEvent(PlayEvents::REPLAY_FINISHED, nullptr, false); })));
        return;
    }
    setPositionX(width);
    runAction(engine::MoveTo::create(SLIDE_DURATION, engine::Vec2(align, 0)));
}

}  // namespace pool
