/*
 * Builds and runs a panel that lists the player's other matches awaiting a turn or a challenge
 * answer, next to buttons for starting new ones. Rows, toggle and arrow sit on one layer, so a
 * slide moves them together while the base stays where it is. A tap enters through execute(),
 * which either returns the next controller or starts work that ends in a notification. In that
 * second case showMatch() or startRandomCompletion() picks up the flow later. The wait has to be
 * registered before the request goes out, and the arrow's rotation records whether the panel is
 * down.
 */
#include "screens/play/Slider.h"

#include <algorithm>
#include <mutex>

#include "core/Localiser.h"
#include "ui/ScreenState.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/MatchJson.h"
#include "model/Player.h"
#include "net/WebResponse.h"
#include "screens/play/AcceptDeclineScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "screens/social/StartMatchWithFacebookScreenState.h"
#include "model/MatchAction.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {
// Searching backwards from position 0 can match only at the very start, so the rest of the name is
// not scanned.
bool startsWithName(const std::string& name, const char* prefix) {
    return name.rfind(prefix, 0) == 0;
}
}  // namespace

void Slider::onEnter() {
    QuillmoorScreen::onEnter();
    // Opens the span for the waits that selectMatch() and startRandom() register; onExit() closes
    // it before the base class leaves, in mirrored order.
    waits_.begin();
}

void Slider::onExit() {
    waits_.end();
    QuillmoorScreen::onExit();
}

bool Slider::init() {
    return QuillmoorScreen::init(SHEET_NAME, {}, false, false);
}

engine::Vec2 Slider::layoutPoint(const std::string& name) {
    return getPositionFromDict(getLayoutPlist(LAYOUT), name);
}

engine::Node* Slider::addOnLayer(const std::string& name, const engine::Vec2& offset) {
    return addObject(LAYOUT, name, layoutPoint(name) + offset, {}, sliderLayer);
}

void Slider::display() {
    InitParams params;
    // These objects are left out of the bulk placement because they are added by hand: some repeat
    // per row or shift with the number of rows, others need the sliding layer as parent or a
    // raised z-order.
    params.skip = {ROW_BUTTON, STRIP,       TOGGLE,         ARROW,     RANDOM_BUTTON,
                   RANDOM_TEXT, FRIENDS_BUTTON, NEW_BUTTON, QUICK_PLAY};
    addObjects(LAYOUT, LAYOUT, params, nullptr);
    sliderLayer = engine::Layer::create();
    addChild(sliderLayer);
    // Needs the sliding layer as parent and the base already placed, since the strip is measured
    // from the base's top edge.
    updateMatches();
    for (const char* name : {NEW_BUTTON, RANDOM_BUTTON, RANDOM_TEXT, FRIENDS_BUTTON})
        addOnLayer(name, engine::Vec2::ZERO);
    // Not given the sliding layer, unlike the buttons above, so it does not travel with the panel.
    if (engine::Node* label = addObject(LAYOUT, QUICK_PLAY, layoutPoint(QUICK_PLAY), {}, nullptr))
        label->setLocalZOrder(TOP_Z_ORDER);
    QuillmoorScreen::display();
}

void Slider::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // The base call comes first, then the random button gets its own state: it stays disabled
    // while the player is queued, even when the rest of the screen is enabled.
    if (enabled)
        if (auto* random = dynamic_cast<engine::MenuItem*>(getObject(RANDOM_BUTTON)))
            random->setEnabled(!Player::isQueued());
}

// Gives 0 when the toggle or the base is absent.
float Slider::getSlideDistance() const {
    engine::Node* toggle = getObject(TOGGLE);
    engine::Node* base = getObject(BASE);
    if (!toggle || !base)
        return 0;
    // The handle lies on the sliding layer: its edge where the layer stands up, whatever its
    // position now, so that a slide down and the slide back are of one length.
    const float toggleBottom =
        toggle->getBoundingBox().getMinY() + (toggle->getParent() ? toggle->getParent()->getPositionY() : 0);
    return toggleBottom - base->getBoundingBox().getMaxY();
}

void Slider::updateMatches() {
    MatchController* controller = MatchController::getInstance();
    std::vector<Match*> matches;
    {
        std::lock_guard<std::recursive_mutex> lock(controller->getModelLock());
        const int current = controller->getCurrentMatchId();
        for (Match* match : controller->getMatches()) {
            // The current match is left out, as the panel offers only a change to another one.
            if (match->getId() == current || !match->isValidAction(MatchAction::SHOW_IN_MATCH_LIST))
                continue;
            // The same two actions that getMatchScreen() can route, so a match gets a row only if
            // a tap on it has somewhere to lead while its state holds.
            if (match->isValidAction(MatchAction::PLAY_TURN) || match->isValidAction(MatchAction::ACCEPT_CHALLENGE))
                matches.push_back(match);
        }
        std::sort(matches.begin(), matches.end(), matchComparator);
    }
    // Matches beyond MAX_ROWS in the sorted order get no row. With a limit of 3 and five matches,
    // the last two are dropped.
    rowCount = std::min<int>(MAX_ROWS, static_cast<int>(matches.size()));
    // The spacing between rows is taken from the layout as the gap from the random button to the
    // first row. With the button at y 100 and the row at y 160 the step is 60, so the rows lie at
    // 160, 220 and 280.
    const engine::Vec2 step = layoutPoint(ROW_BUTTON) - layoutPoint(RANDOM_BUTTON);
    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    for (int i = 0; i < rowCount; ++i) {
        // The first match of the list is in the last row.
        Match* match = matches[static_cast<size_t>(rowCount - 1 - i)];
        const engine::Vec2 offset = step * static_cast<float>(i);
        // Appended, not "_" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal
        // prepended to a temporary string.
        const std::string index = std::string("_").append(std::to_string(i));
        if (engine::MenuItem* row = addButton(ROW_BUTTON, layoutPoint(ROW_BUTTON) + offset, sliderLayer)) {
            // Each row is stored under its own indexed name, such as the row name followed by _0,
            // because the layout has a single entry for all of them. The match travels as user
            // data, which selectMatch() reads back.
            setObject(ROW_BUTTON + index, row);
            row->setUserData(match);
        }
        const Player* opponent = Player::getPlayer(match->getOpponentId());
        // Declared outside the branch so that the placeholder player outlives it: opponent is a
        // bare pointer that the avatar, level icon and name label below still read.
        engine::RefPtr<Player> placeholder;
        // An opponent who is not known locally, or has no name yet, is shown under the placeholder
        // name but keeps the real id.
        if (!opponent || opponent->getName().empty()) {
            Player* stand = Player::create(match->getOpponentId(), Player::PLACEHOLDER_NAME);
            placeholder.reset(stand);
            stand->release();
            opponent = stand;
        }
        // The level icon is attached to the avatar, so it is added only when the avatar was
        // created.
        if (engine::Node* avatar = addAvatar(opponent, layoutPoint(AVATAR) + offset, AVATAR_Z_ORDER, AVATAR_SIZE,
                                             sliderLayer))
            addLevelIcon(opponent, avatar, layout, LAYOUT, LEVEL_ICON, LEVEL);
        if (engine::Label* name = addLabel(Localiser::getFormattedName(opponent->getName(), LAYOUT, NAME),
                                           layoutPoint(NAME) + offset, LAYOUT, NAME, sliderLayer)) {
            name->setLocalZOrder(TOP_Z_ORDER);
            setObject(NAME + index, name);
        }
        if (engine::Label* time = addLabel(Localiser::getTimeDescription(match->getSecondsSinceLastUpdate()),
                                           layoutPoint(LAST_PLAYED) + offset, LAYOUT, LAST_PLAYED, sliderLayer)) {
            time->setLocalZOrder(TOP_Z_ORDER);
            setObject(LAST_PLAYED + index, time);
        }
    }
    // The toggle and arrow move past the last row: three rows with a step of 60 shift them by 180,
    // and no rows leave them at their layout position.
    const engine::Vec2 rows = step * static_cast<float>(rowCount);
    // Must come before the strip, whose height is computed from the toggle's position.
    addOnLayer(TOGGLE, rows);
    if (engine::Node* arrow = addOnLayer(ARROW, rows))
        arrow->setLocalZOrder(TOP_Z_ORDER);
    if (engine::Node* base = getObject(BASE)) {
        if (engine::Node* strip = addObject(LAYOUT, STRIP, {base->getPositionX(), base->getBoundingBox().getMaxY() + 1}, {},
                                            sliderLayer)) {
            // Anchored at the middle of its bottom edge, so the scaling stretches the strip
            // upwards from the base and not in both directions.
            strip->setAnchorPoint({0.5f, 0});
            strip->setPosition(base->getPositionX(), base->getBoundingBox().getMaxY() + 1);
            strip->setScaleY(getSlideDistance());
            strip->setLocalZOrder(base->getLocalZOrder() - 2);
        }
    }
    isSliding = false;
}

ScreenState* Slider::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : std::string();
    // A prefix test, because row names carry an index suffix; the other buttons are compared
    // whole.
    if (startsWithName(name, ROW_BUTTON))
        return selectMatch(item);
    if (name == TOGGLE || name == BASE) {
        engine::Node* arrow = getObject(ARROW);
        // The rotation is set only when a slide has finished, to exactly 180 or 0, so the exact
        // comparison holds. A tap during a slide still sees the old value, but slide() ignores it.
        // Without an arrow the choice is always down.
        if (arrow && arrow->getRotation() == 180)
            moveSliderUp();
        else
            moveSliderDown();
        return nullptr;
    }
    if (name == RANDOM_BUTTON) {
        startRandom();
        return nullptr;
    }
    if (name == FRIENDS_BUTTON)
        return StartMatchWithFacebookScreenState::getInstance();
    if (name == NEW_BUTTON)
        return StartMatchScreenState::getInstance();
    return nullptr;
}

ScreenState* Slider::selectMatch(engine::MenuItem* item) {
    auto* match = item ? static_cast<Match*>(item->getUserData()) : nullptr;
    if (!match)
        return nullptr;
    MatchController* controller = MatchController::getInstance();
    // Must be read before the current id is switched in the next line; getMatchScreen() hands it
    // to the accept or decline controller.
    previousMatchId = controller->getCurrentMatchId();
    controller->setCurrentMatchId(match->getId());
    if (!match->shouldUpdateFromServer())
        return getMatchScreen();
    setEnabled(false);
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(LOADING_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    // Registered before the request, so that an answer announced at once is not missed.
    waits_.await(MatchController::HAS_UPDATED_MATCH, [this](engine::Ref* object) { showMatch(object); });
    controller->updateCurrentMatchFromServer();
    // The current state stays in charge while the update runs; showMatch() makes the actual change
    // once the notification arrives.
    return ScreenState::getCurrentState();
}

// Runs from a notification, with no execute() caller to return a controller to, so it changes the
// state itself.
void Slider::showMatch(engine::Ref*) {
    ScreenState* next = getMatchScreen();
    if (next) {
        ScreenState::changeState(next);
        return;
    }
    // Nowhere to go: the panel takes input again (an error shown meanwhile re-enables it later).
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (current && !current->getLastDialog())
        setEnabled(true);
    else if (current && current->getLastDialog()->kind == BasicScreen::WAIT_DIALOG)
        current->hideDialog(0);
}

// Chooses the controller from what the current match allows, testing a playable turn before an
// open challenge. Gives null when there is no match, after showing the controller's pending error,
// and also when neither action is valid.
ScreenState* Slider::getMatchScreen() {
    MatchController* controller = MatchController::getInstance();
    Match* match = controller->getCurrentMatch();
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (!match) {
        FailedResponse::show(current, controller->popError());
        return nullptr;
    }
    if (match->isValidAction(MatchAction::PLAY_TURN)) {
        // The opponent's replay goes ahead of the turn, but only with auto replay on and only
        // until it has been shown; after that the same match leads to the coin or the table.
        if (MatchController::isAutoReplayEnabled() && match->shouldShowOpponentReplay() &&
            !match->hasShownOpponentReplay())
            return ReplayOpponentScreenState::getInstance();
        // The cast gives both branches of the conditional a common type, as the two controllers
        // are different classes.
        ScreenState* next = match->isValidAction(MatchAction::FLIP_COIN)
                                ? static_cast<ScreenState*>(FlippingCoinScreenState::getInstance())
                                : PlayScreenState::getInstance();
        next->setShouldForceShow(true);
        return next;
    }
    if (match->isValidAction(MatchAction::ACCEPT_CHALLENGE)) {
        // Stored before the accept or decline controller is returned, while the present state is
        // still the current one.
        ScreenState::storeCurrentState();
        if (current)
            current->hideDialog(0);
        AcceptDeclineScreenState::getInstance()->setPreviousMatchId(previousMatchId);
        return AcceptDeclineScreenState::getInstance();
    }
    return nullptr;
}

void Slider::startRandom() {
    // Awaited before the start request for the same reason as in selectMatch(). execute() returns
    // null here, so the outcome arrives only through startRandomCompletion().
    waits_.await(MatchController::HAS_UPDATED, [this](engine::Ref* object) { startRandomCompletion(object); });
    setEnabled(false);
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(RANDOM_WAIT_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    MatchController::getInstance()->startMatchWithRandom();
}

void Slider::startRandomCompletion(engine::Ref* object) {
    auto* response = dynamic_cast<WebResponse*>(object);
    // The kind of object tells the outcomes apart: a web response carries an answer to display,
    // while anything else, including null, leads on to the coin toss.
    if (!response) {
        FlippingCoinScreenState::getInstance()->setShouldForceShow(true);
        ScreenState::changeState(FlippingCoinScreenState::getInstance());
        return;
    }
    StartMatchScreenState::showRandomStartAnswer(*response, BasicScreen::SUCCESS_DIALOG);
}

void Slider::moveSliderDown() {
    slide(-1, [this] { moveDownFinished(); });
}

void Slider::moveSliderUp() {
    slide(1, [this] { moveUpFinished(); });
}

// The direction is a sign on the vertical distance: -1 with a distance of 240 moves the layer by
// -240. The move is relative, so a second one started midway would add to the first; the flag
// blocks that until the finishing callback, which the sequence runs after the move.
void Slider::slide(float direction, const std::function<void()>& finished) {
    if (isSliding || !sliderLayer)
        return;
    isSliding = true;
    sliderLayer->runAction(engine::Sequence::create(
        {engine::MoveBy::create(SLIDE_SECONDS, {0, direction * getSlideDistance()}), engine::CallFunc::create(finished)}));
}

void Slider::moveDownFinished() {
    if (engine::Node* arrow = getObject(ARROW))
        arrow->setRotation(180);
    // Cleared even when there is no arrow; if it stayed set, slide() would refuse every later
    // move.
    isSliding = false;
}

void Slider::moveUpFinished() {
    if (engine::Node* arrow = getObject(ARROW))
        arrow->setRotation(0);
    isSliding = false;
}

}  // namespace pool
