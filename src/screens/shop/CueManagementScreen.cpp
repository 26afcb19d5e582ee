/*
 * Builds the cue list and lays it out again when a tab, a purchase or a change of screen size
 * calls for it. display() creates the static controls first, then the scroll layer, then one panel
 * per cue through addCue(), and last applies the standard tab's filter with updateView(). Every
 * panel is found again by cue id in `panels`, while `panelPositions` holds the places inside a
 * panel, so it must be filled before the first addCue(). Buttons and ticks carry their Cue as user
 * data, and that is how a press reaches the right cue. Filtering only shows, hides and moves
 * existing panels.
 */
#include "screens/shop/CueManagementScreen.h"

#include <algorithm>
#include <cstring>

#include "core/NodeHelper.h"
#include "ui/Tutorial.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "model/Cue.h"
#include "model/Player.h"
#include "core/DisplayHelper.h"
#include "table/TimerUI.h"
#include "ui/CreditsUI.h"
#include "ui/QMCheckBox.h"
#include "ui/RadioGroup.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {

constexpr const char* PANEL = "cmp_cue_panel";
// Only the distance between this entry and PANEL matters: display() turns it into the step from
// one panel to the next.
constexpr const char* PANEL_OFFSET = "pos_panel_offset";
constexpr const char* CUE_PICTURE = "pos_cue";
// CAPTIONS, STAR_KEYS and the ratings array in addCue() are read with the same index, so their
// order (power, aim, spin) must stay in step.
constexpr const char* CAPTIONS[] = {"loc_power", "loc_aim", "loc_spin"};
constexpr const char* STAR_KEYS[] = {"pos_cue_rating_power_", "pos_cue_rating_aim_", "pos_cue_rating_spin_"};
constexpr const char* NAME_KEY = "pos_cue_name_";
constexpr const char* DETAIL_KEY = "pos_cue_detail_";
constexpr const char* PRICE_KEY = "pos_cue_price_";
constexpr const char* PRICE_ICON_KEY = "pos_credits_";
constexpr const char* BUY_TEXT = "loc_buy_now";
constexpr const char* BUY_BUTTON = "btn_framed_blue";
constexpr const char* LEVEL_TEXT = "loc_level";
constexpr const char* LOCK = "cmp_lock_icon";
constexpr const char* OWNED_KEY = "pos_cue_owned_";
constexpr const char* EQUIP_TEXT = "loc_cue_equip";
constexpr const char* EQUIP_TICK = "chk_tick_1";
constexpr const char* FAVOURITE_TEXT = "loc_cue_favorite";
constexpr const char* FAVOURITE_TICK = "chk_tick_2";
constexpr const char* TICK_IMAGE = "chk_tick";
constexpr const char* GEM_ICON = "cmp_gem";
constexpr const char* COIN_ICON = "cmp_coin";
constexpr const char* STAR_FULL = "cmp_star_full";
constexpr const char* STAR_HALF = "cmp_star_half";
constexpr const char* STAR_EMPTY = "cmp_star_empty";
constexpr float PRICE_ICON_SCALE = 0.5f;
constexpr float POPOVER_FADE_SECONDS = 0.5f;
constexpr int POPOVER_PRIORITY = -1;
// The cue picture's width in the panel.
constexpr float CUE_PICTURE_WIDTH = 300.0f;
constexpr int STARS = 5;
constexpr int OPAQUE = 255;

// Panels have two arrangements of name, price and owned text: keys ending in "2" leave room for
// special attributes, keys ending in "1" serve cues without them.
std::string suffixOf(bool withAttributes) {
    return withAttributes ? "2" : "1";
}

}  // namespace

CueManagementScreen* CueManagementScreen::create() {
    auto* view = new CueManagementScreen();
    view->autorelease();
    return view;
}

// Gives back the references taken in init(). The groups are null if init() never ran.
CueManagementScreen::~CueManagementScreen() {
    for (RadioGroup* group : {tabGroup, equipGroup})
        if (group) {
            group->cleanup();
            group->release();
        }
}

// The groups are held by plain pointers and are not added to the node tree, so each is retained
// here and released in the destructor.
bool CueManagementScreen::init() {
    tabGroup = RadioGroup::create();
    tabGroup->retain();
    equipGroup = RadioGroup::create();
    equipGroup->retain();
    timer = nullptr;
    return QuillmoorScreen::init(SCREEN_NAME, {}, true, true);
}

// An unknown key gives the origin instead of an error, so a misspelt layout key shows up as a
// picture or label in the panel's corner.
engine::Vec2 CueManagementScreen::at(const std::string& key) const {
    auto found = panelPositions.find(key);
    return found == panelPositions.end() ? engine::Vec2::ZERO : found->second;
}

// Null for a cue whose type is neither standard nor premium, and for every cue before display()
// has run.
engine::Node* CueManagementScreen::getPanel(int cueId) const {
    auto found = panels.find(cueId);
    return found == panels.end() ? nullptr : found->second;
}

// The order matters: the tabs must exist before fitScrollHeight() measures one, the positions must
// be read before panels are built, and the panels must exist before updateView() places them.
void CueManagementScreen::display() {
    InitParams params;
    if (Tutorial::shouldShow(PREMIUM_TUTORIAL)) {
        popoverListener = engine::EventListenerTouchOneByOne::create();
        popoverListener->setSwallowTouches(false);
        // Returning false without swallowing leaves the touch to the control under the finger, so
        // the tap that dismisses the popover can also press a tab.
        popoverListener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            dismissPopover();
            return false;
        };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(popoverListener,
                                                                                                 POPOVER_PRIORITY);
    } else {
        // With the tutorial done, the popover's picture and text are never created; later lookups
        // of these names have to accept null.
        params.skip.insert({POPOVER_TEXT, POPOVER});
    }
    addObjects(SCREEN_NAME, STATIC_LAYOUT, params, nullptr);

    creditsPanel = CreditsUI::create(true, true);
    if (creditsPanel) {
        addChild(creditsPanel, CREDITS_Z_ORDER);
        creditsPanel->setPosition(getPositionFromDict(getLayoutPlist(STATIC_LAYOUT), CREDITS_PANEL));
    }
    const char* tabs[] = {STANDARD_TAB, PREMIUM_TAB, FAVOURITE_TAB};
    // tabs[n] and TAB_LABELS[n] belong together. Each tab has two labels, the one ending in "1"
    // for the checked state and the one ending in "2" for the unchecked state.
    for (int n = 0; n < 3; ++n) {
        auto* tab = dynamic_cast<QMCheckBox*>(getObject(tabs[n]));
        if (!tab)
            continue;
        tab->setDisabledLabelTransparency(OPAQUE);
        const std::string label = TAB_LABELS[n];
        tab->setCheckedLabel(dynamic_cast<engine::Label*>(getObject(label + "1")));
        tab->setUncheckedLabel(dynamic_cast<engine::Label*>(getObject(label + "2")));
        tabGroup->addButton(tab);
    }

    scrollLayer = ScrollableLayer::create(true);
    addChild(scrollLayer);
    fitScrollHeight();

    const engine::ValueMap& list = getLayoutPlist(SCROLLABLE_LAYOUT);
    // Only string entries are read as positions; values of other types in the layout are passed
    // over.
    for (const auto& [key, value] : list)
        if (value.getType() == engine::Value::Type::STRING)
            panelPositions[key] = getPositionFromDict(list, key);
    // With PANEL at y 20 and PANEL_OFFSET at y 220 the step is 200. The sign sets the direction in
    // which the list grows.
    panelStep = at(PANEL_OFFSET).y - at(PANEL).y;

    cues = Cue::getCues();
    // `cues` is the view's own vector, so sorting it leaves the catalogue's order alone. Cues
    // equal in level and name keep their catalogue order.
    std::stable_sort(cues.begin(), cues.end(), cueComparator);
    // Cues of other types stay in `cues` but get no panel, which is why updateView() checks each
    // lookup.
    for (Cue* cue : cues)
        if (cue->getCueType() == PREMIUM_TYPE || cue->getCueType() == STANDARD_TYPE)
            addCue(cue);

    // The equip ticks form a RadioGroup too, so the event is accepted only when its first box
    // belongs to the tabs. Without that test, equipping a cue would refilter the list.
    addListener(RadioGroup::STATUS_CHANGED, [this](engine::EventCustom* event) {
        auto* changed = event ? static_cast<RadioGroup::ChangedBoxes*>(event->getUserData()) : nullptr;
        if (changed && !changed->empty() && tabGroup->contains(changed->front()))
            updateView(changed->front());
    });
    if (auto* standard = dynamic_cast<QMCheckBox*>(getObject(STANDARD_TAB))) {
        // The first filter is applied by a direct call, so it does not depend on the check raising
        // an event.
        standard->setChecked(true);
        updateView(standard);
    }
    QuillmoorScreen::display();
}

// Does nothing until both the list and the first tab exist. The width is kept; a tab whose lower
// edge is at 500 with an align offset of 40 gives a height of 540.
void CueManagementScreen::fitScrollHeight() {
    const engine::Node* firstTab = getObject(STANDARD_TAB);
    if (!scrollLayer || !firstTab)
        return;
    // The list ends just below the tabs.
    scrollLayer->setContentSize(engine::Size(scrollLayer->getContentSize().width,
                                             firstTab->getBoundingBox().getMinY() +
                                                 DisplayHelper::getVerticalAlignOffset()));
}

// Names are compared byte by byte, so "Zed" comes before "ace", and a name that begins another
// comes first: "Ace" before "Ace II". Equal cues give false both ways, as std::stable_sort
// requires.
bool CueManagementScreen::cueComparator(const Cue* a, const Cue* b) {
    if (a->getMinLevel() != b->getMinLevel())
        return a->getMinLevel() < b->getMinLevel();
    const std::string nameA = a->getName(), nameB = b->getName();
    const size_t shorter = std::min(nameA.size(), nameB.size());
    const int order = std::memcmp(nameA.data(), nameB.data(), shorter);
    if (order != 0)
        return order < 0;
    return nameA.size() < nameB.size();
}

// Each star uses up two points. A rating of 5 goes 5, 3, 1, 0, 0 and gives full, full, half,
// empty, empty. Anything from 10 up fills all five stars, and zero or less leaves them empty.
std::vector<std::string> CueManagementScreen::starsOf(int rating) {
    std::vector<std::string> stars;
    for (int i = 0; i < STARS; ++i) {
        stars.emplace_back(rating == 1 ? STAR_HALF : rating <= 0 ? STAR_EMPTY : STAR_FULL);
        rating = std::max(0, rating - 2);
    }
    return stars;
}

// Needs the scroll layer and the panel positions from display(). The panel is left at its default
// place; updateView() sets its height in the list and whether it shows.
void CueManagementScreen::addCue(Cue* cue) {
    engine::Layer* panel = engine::Layer::create();
    scrollLayer->getInternalLayer()->addChild(panel);
    panels[cue->getId()] = panel;

    addImage(PANEL, at(PANEL), panel);
    // Pictures differ in size, so each is scaled to the same width: one 600 wide gets a scale of
    // 0.5. The width test avoids a division by zero.
    if (engine::Sprite* picture = addImage(cue->getImage(), "cue_" + std::to_string(cue->getId()), at(CUE_PICTURE), panel))
        if (picture->getContentSize().width > 0)
            picture->setScale(CUE_PICTURE_WIDTH / picture->getContentSize().width);
    const int ratings[] = {cue->getForce(), cue->getAimLength(), cue->getSpin()};
    for (int i = 0; i < 3; ++i) {
        addLocalisedLabel(SCREEN_NAME, CAPTIONS[i], at(CAPTIONS[i]), {}, panel);
        addRatings(ratings[i], STAR_KEYS[i], panel);
    }
    const std::vector<std::string> attributes = cue->getSpecialAttributeNames();
    const std::string suffix = suffixOf(!attributes.empty());
    for (size_t i = 0; i < attributes.size(); ++i) {
        // Two slots; later attributes have no place of their own and sit at the panel's origin.
        const std::string key = DETAIL_KEY + std::to_string(i + 1);
        addLabel(attributes[i], at(key), SCREEN_NAME, key, panel);
    }
    addLabel(cue->getName(), at(NAME_KEY + suffix), SCREEN_NAME, NAME_KEY + suffix, panel);

    // An owned cue gets no price layer, only the ownership controls.
    if (cue->isAvailable()) {
        addAvailableLayer(cue, panel);
        return;
    }
    // Price, icon, buy text and buy button share one tagged layer, so updateBoughtCue() can remove
    // them together.
    engine::Layer* price = engine::Layer::create();
    panel->addChild(price, PRICE_LAYER_Z, PRICE_LAYER_TAG);
    // A cost of at least 1 at index 2 makes it a gem price, even if a coin cost is set as well.
    // With 0 there and 5000 at index 0, the panel shows 5000 beside the coin icon.
    const bool gems = cue->getCost(2) >= 1;
    addLabel(gems ? cue->getCost(2) : cue->getCost(0), at(PRICE_KEY + suffix), SCREEN_NAME, PRICE_KEY + suffix, price);
    if (engine::Sprite* icon = addImage(gems ? GEM_ICON : COIN_ICON, at(PRICE_ICON_KEY + suffix), price))
        icon->setScale(PRICE_ICON_SCALE);
    if (cue->isPurchasable()) {
        addLocalisedLabel(SCREEN_NAME, BUY_TEXT, at(BUY_TEXT), {}, price);
        if (engine::MenuItem* buy = addButton(BUY_BUTTON, at(BUY_BUTTON), price)) {
            // The controller reads the cue back from this user data when the button is pressed.
            buy->setUserData(cue);
            setObject(BUY_PREFIX + std::to_string(cue->getId()), buy);
        }
    } else {
        // A cue that cannot be bought yet still shows its price, with the level and lock in place
        // of the buy button.
        addLocalisedLabel(SCREEN_NAME, LEVEL_TEXT, at(LEVEL_TEXT), {std::to_string(cue->getMinLevel())}, panel);
        addImage(LOCK, at(LOCK), panel);
    }
}

void CueManagementScreen::addRatings(int rating, const std::string& keyPrefix, engine::Node* panel) {
    const std::vector<std::string> stars = starsOf(rating);
    for (size_t i = 0; i < stars.size(); ++i) addImage(stars[i], at(keyPrefix + std::to_string(i + 1)), panel);
}

// Serves both a cue owned when the list is built and one just bought, so it adds only what the two
// cases share.
void CueManagementScreen::addAvailableLayer(Cue* cue, engine::Node* panel) {
    const std::string suffix = suffixOf(!cue->getSpecialAttributeTypes().empty());
    addLocalisedLabel(SCREEN_NAME, OWNED_KEY + suffix, at(OWNED_KEY + suffix), {}, panel);
    addLocalisedLabel(SCREEN_NAME, EQUIP_TEXT, at(EQUIP_TEXT), {}, panel);
    addLocalisedLabel(SCREEN_NAME, FAVOURITE_TEXT, at(FAVOURITE_TEXT), {}, panel);
    const std::string id = std::to_string(cue->getId());
    if (auto* equip = dynamic_cast<QMCheckBox*>(addCheckbox(TICK_IMAGE, at(EQUIP_TICK), panel))) {
        equip->setUserData(cue);
        // Only the equip ticks join a radio group, since one cue is equipped at a time. Favourite
        // ticks stay independent, so several can be set.
        equipGroup->addButton(equip);
        equip->setChecked(cue->getId() == Player::getDefaultCueId());
        setObject(EQUIP_PREFIX + id, equip);
    }
    if (auto* favourite = dynamic_cast<QMCheckBox*>(addCheckbox(TICK_IMAGE, at(FAVOURITE_TICK), panel))) {
        favourite->setChecked(cue->isFavourite());
        favourite->setUserData(cue);
        setObject(FAVOURITE_PREFIX + id, favourite);
    }
}

// Hidden panels take up no space. With an offset of 0 and a step of 200, the visible ones stand at
// 0, 200, 400, whatever lies between them in `cues`. Favourite flags are read on each call, so
// ticks changed since the last one count.
void CueManagementScreen::updateView(QMCheckBox* tab) {
    if (!tab)
        return;
    const std::string name = tab->getName();
    const bool standard = name == STANDARD_TAB, premium = name == PREMIUM_TAB;
    const bool favouriteTab = name == FAVOURITE_TAB;
    float y = DisplayHelper::getVerticalAlignOffset();
    bool anyFavourite = false;
    for (Cue* cue : cues) {
        engine::Node* panel = getPanel(cue->getId());
        if (!panel)
            continue;
        const bool visible = standard  ? cue->getCueType() == STANDARD_TYPE
                             : premium ? cue->getCueType() == PREMIUM_TYPE
                                       : cue->isFavourite();
        anyFavourite = anyFavourite || (!standard && !premium && cue->isFavourite());
        panel->setVisible(visible);
        if (visible) {
            panel->setPositionY(y);
            y += panelStep;
        }
    }
    // The hint appears only on the favourites tab, and only when no cue with a panel is a
    // favourite.
    for (const char* message : {FAVOURITE_MESSAGE, FAVOURITE_PANEL})
        if (engine::Node* node = getObject(message))
            node->setVisible(favouriteTab && !anyFavourite);
    // The new selection may be shorter than the last, so an old scroll position could lie past its
    // end.
    if (scrollLayer)
        scrollLayer->scrollToTop(0);
}

void CueManagementScreen::updateBoughtCue(Cue* cue) {
    engine::Node* panel = cue ? getPanel(cue->getId()) : nullptr;
    if (!panel)
        return;
    // The button's registered name goes before the layer that holds the button, so no entry is
    // left for a removed control.
    removeObject(BUY_PREFIX + std::to_string(cue->getId()));
    panel->removeChildByTag(PRICE_LAYER_TAG, true);
    addAvailableLayer(cue, panel);
}

// Later calls reuse the clock but start it again. Returns null if the clock could not be created,
// and the next call then tries once more.
TimerUI* CueManagementScreen::addTimer() {
    if (!timer) {
        timer = TimerUI::create();
        if (!timer)
            return nullptr;
        timer->setName(TIMER_NAME);
        // In the top bar, which follows the top edge.
        const engine::Vec2 at = getPositionFromDict(getLayoutPlist(STATIC_LAYOUT), TIMER_POSITION);
        // autoStretching() does not align the clock, so the offset is added here by hand.
        timer->setPosition(at.x, at.y + DisplayHelper::getVerticalAlignOffset());
        addChild(timer, TIMER_Z_ORDER);
    }
    timer->startTimer();
    return timer;
}

// fitScrollHeight() comes last because it measures the first tab, which has to be in its final
// place by then.
void CueManagementScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    if (creditsPanel)
        align(creditsPanel, Alignment::TOP_RIGHT);
    for (const char* name : {TITLE, POPOVER_TEXT, POPOVER})
        align(name, static_cast<int>(Alignment::TOP));
    const char* tabs[] = {STANDARD_TAB, PREMIUM_TAB, FAVOURITE_TAB};
    for (int n = 0; n < 3; ++n) {
        align(tabs[n], static_cast<int>(Alignment::TOP));
        align(std::string(TAB_LABELS[n]) + "1", static_cast<int>(Alignment::TOP));
        align(std::string(TAB_LABELS[n]) + "2", static_cast<int>(Alignment::TOP));
    }
    for (const char* name : {FAVOURITE_MESSAGE, FAVOURITE_PANEL})
        align(name, static_cast<int>(Alignment::TOP));
    fitScrollHeight();
}

// The credits panel, list and groups are switched separately here. Each is tested first, so a call
// before display() has built them does no harm.
void CueManagementScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    if (creditsPanel)
        creditsPanel->setEnabled(enabled);
    if (scrollLayer)
        scrollLayer->setEnabled(enabled);
    if (equipGroup)
        equipGroup->setEnabled(enabled);
    if (tabGroup)
        tabGroup->setEnabled(enabled);
}

// Only hides the popover for this visit. The tutorial flag is cleared by the controller when the
// premium tab is pressed, so until then the popover returns with the next view.
void CueManagementScreen::dismissPopover() {
    for (const char* name : {POPOVER_TEXT, POPOVER})
        if (engine::Node* node = getObject(name))
            node->runAction(engine::FadeOut::create(POPOVER_FADE_SECONDS));
    if (popoverListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(popoverListener);
        // Clearing the pointer keeps onExit() from removing the same listener again.
        popoverListener = nullptr;
    }
}

void CueManagementScreen::onExit() {
    // The popover's listener is the dispatcher's, not the view's: a touch after the view has gone
    // must not reach it.
    if (popoverListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(popoverListener);
        popoverListener = nullptr;
    }
    QuillmoorScreen::onExit();
}

}  // namespace pool
