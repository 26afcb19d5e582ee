/*
 * Provides the practice table for the tutorials, with the step overlays on top. A derived view
 * gets its match from newPracticeMatch(), a fresh table from replaceTable() and a step's overlay
 * from overlayOf(), then shows it with showOverlay(). From then on currentTutorial is the shared
 * link: the hints button, the table's touch event and the hiding all act on it. In the last step,
 * hiding the hints is also what announces the end.
 */
#include "screens/menu/TutorialTableScreen.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/event/Touch.h"
#include "engine/ui/MenuItem.h"
#include "core/NotificationQueue.h"
#include "model/Match.h"
#include "net/ServerRequest.h"
#include "model/EightBallGameMode.h"
#include "model/EightBallGameRule.h"
#include "model/MatchState.h"
#include "table/PoolLayer.h"
#include "ui/PoolTutorial.h"

namespace pool {

namespace {

constexpr const char* GAMEPLAY_SCREEN = "gameplay";
constexpr float FRAME_INTERVAL = 1.0f / 60;

// Null and nodes of other types are passed over, so a lookup's result can be handed in unchecked.
void setItemEnabled(engine::Node* node, bool enabled) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(node))
        item->setEnabled(enabled);
}

}  // namespace

// Gives back the references this screen holds: the match's and one for each cached overlay.
TutorialTableScreen::~TutorialTableScreen() {
    releasePracticeMatch();
    for (auto& [step, overlay] : overlays)
        overlay->release();
}

bool TutorialTableScreen::init() {
    return QuillmoorScreen::init(GAMEPLAY_SCREEN, {"balls", "table_0", "tutorial"}, true, true);
}

void TutorialTableScreen::display() {
    addObjects(GAMEPLAY_SCREEN, LAYOUT, InitParams(), this);
    QuillmoorScreen::display();
    // The objects have to exist before they can be moved, so this follows both steps that build
    // the screen.
    for (const char* name : {SKIP_PANEL, "loc_tutorial_skip_title", "cmp_tutorial_button_face_1", HINTS_BUTTON,
                             "loc_back", "cmp_tutorial_button_face_2", SKIP_BUTTON, "loc_skip_all"})
        align(name, static_cast<int>(Alignment::TOP));
    engine::Director::getInstance()->setAnimationInterval(FRAME_INTERVAL);
    // The event carries the touch as its user data, which hideHints() tests against the skip
    // panel.
    addListener(PoolLayer::TOUCHED, [this](engine::EventCustom* event) {
        hideHints(static_cast<engine::Touch*>(event->getUserData()));
    });
}

void TutorialTableScreen::onEnter() {
    QuillmoorScreen::onEnter();
    // Becoming the shown scene set the default rate again.
    engine::Director::getInstance()->setAnimationInterval(FRAME_INTERVAL);
}

PoolLayer* TutorialTableScreen::getPoolLayer() const {
    return dynamic_cast<PoolLayer*>(getChildByTag(TABLE_TAG));
}

// The screen keeps the reference, so the caller only borrows the match; the next call releases it.
Match* TutorialTableScreen::newPracticeMatch(int cueId) {
    releasePracticeMatch();
    const int user = ServerRequest::getCurrentUser();
    practiceMatch = new Match(0, user, user, OPPONENT_ID,
                              getStateByRuleAndMode(PracticeTutorialRule::getRule(), PracticeTutorialMode::getMode()));
    practiceMatch->setCurrentCueId(cueId);
    return practiceMatch;
}

void TutorialTableScreen::releasePracticeMatch() {
    if (practiceMatch) {
        practiceMatch->release();
        practiceMatch = nullptr;
    }
}

void TutorialTableScreen::replaceTable() {
    // The old table goes first, so that the tag never finds a stale one. If create() yields null,
    // the screen has no table and getPoolLayer() returns null.
    removeChildByTag(TABLE_TAG, true);
    if (PoolLayer* table = PoolLayer::create()) {
        table->addTable();
        addChild(table, 0, TABLE_TAG);
    }
}

// The reference from new goes to the caller; overlayOf() keeps it in the map until the destructor.
PoolTutorial* TutorialTableScreen::newStepOverlay(const std::string& layout, const std::string& hint,
                                                  const std::string& text, bool last) {
    auto* overlay = new PoolTutorial(OVERLAY_SCREEN, hint, layout);
    overlay->addHintName(PANEL);
    overlay->addHintName(text);
    overlay->addHintName(last ? CONGRATULATION_TITLE : TITLE);
    return overlay;
}

// Runs make once per step: asking for step 2 twice builds one overlay and returns it both times.
// make must not return null, as the destructor releases each entry.
PoolTutorial* TutorialTableScreen::overlayOf(int step, const std::function<PoolTutorial*()>& make) {
    auto found = overlays.find(step);
    if (found != overlays.end())
        return found->second;
    PoolTutorial* overlay = make();
    overlays[step] = overlay;
    return overlay;
}

bool TutorialTableScreen::showOverlay(PoolTutorial* overlay, bool hintsAtOnce, engine::ActionInterval* arrowAction) {
    const bool shown = overlay->show(this, nullptr, hintsAtOnce, arrowAction);
    if (!shown)
        engine::log("Tutorial: the overlay of %s is not shown", overlay->getName().c_str());
    // Recorded whether or not it was shown, so the hints functions now address this step.
    currentTutorial = overlay;
    return shown;
}

void TutorialTableScreen::hideCurrentTutorial() {
    if (currentTutorial)
        currentTutorial->hide(this);
}

// Returns the table only when enabling, with the controls below switched off, so that a step turns
// on just what it teaches. Null means there is nothing to turn on, either because input is being
// disabled or because there is no table; callers must check for it.
PoolLayer* TutorialTableScreen::enableTable(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    PoolLayer* table = getPoolLayer();
    if (!table)
        return nullptr;
    table->setEnabled(enabled);
    if (!enabled) {
        setItemEnabled(getObject(HINTS_BUTTON), false);
        return nullptr;
    }
    table->setIsMovingBallEnabled(false);
    table->setIsMovingCueEnabled(false);
    table->setIsPowerBarEnabled(false);
    table->setIsSpinSelectorEnabled(false);
    table->setIsSpinSpotEnabled(false);
    return table;
}

void TutorialTableScreen::updateHintsButton() {
    // Enabled when there is no current tutorial, or when its hints are hidden; while they show,
    // there is nothing to bring back.
    setItemEnabled(getObject(HINTS_BUTTON), !(currentTutorial && currentTutorial->isHintShown(this)));
}

void TutorialTableScreen::showHints() {
    if (currentTutorial)
        currentTutorial->showHints(this);
    updateHintsButton();
}

// A null touch skips the panel test and hides the hints unconditionally.
void TutorialTableScreen::hideHints(engine::Touch* touch) {
    if (touch)
        if (engine::Node* panel = getObject(SKIP_PANEL)) {
            // The location goes through the alignment shift before it is compared with the panel's
            // box. A hit there returns early, so it neither hides the hints nor ends the last
            // step.
            const engine::Vec2 at = getAlignedPos(touch->getLocation(), static_cast<int>(Alignment::BOTTOM));
            if (panel->getBoundingBox().containsPoint(at))
                return;
        }
    if (currentTutorial)
        currentTutorial->hideHints(this);
    updateHintsButton();
    // The tutorial controller listens for this event, reports the completion and changes to the
    // controller that leave() names.
    if (isLastStep())
        NotificationQueue::pushEvent(TUTORIAL_FINISHED, nullptr, true);
}

}  // namespace pool
