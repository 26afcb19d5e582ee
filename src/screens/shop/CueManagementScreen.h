#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "ui/QuillmoorScreen.h"

namespace engine {
class EventListenerTouchOneByOne;
class Node;
}

namespace pool {

class CreditsUI;
class Cue;
class QMCheckBox;
class RadioGroup;
class ScrollableLayer;
class TimerUI;

// The cue collection: every standard and premium cue of the catalogue as a panel in one vertical
// list (picture, name, power, aim and spin stars, special attributes, then the equip and
// favourite ticks of an owned cue, the price and buy button of one the player may buy, or the
// level lock), filtered by three tabs (standard, premium, favourites), with the balances panel and,
// until the premium tab was opened once, a popover pointing at it. All panels are built once in
// display(); a tab only changes which show and where. Built by CueManagementScreenState (and its
// live-match variant, which adds the turn clock). GUI thread.
class CueManagementScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "cue_management";
    static constexpr const char* STATIC_LAYOUT = "cue_management_static";
    static constexpr const char* SCROLLABLE_LAYOUT = "cue_management_scrollable";
    static constexpr const char* STANDARD_TAB = "chk_cue_1";
    static constexpr const char* PREMIUM_TAB = "chk_cue_2";
    static constexpr const char* FAVOURITE_TAB = "chk_cue_3";
    static constexpr const char* TAB_LABELS[] = {"loc_sort_cue_text_standard_", "loc_sort_cue_text_premium_",
                                                 "loc_sort_cue_text_favorite_"};
    static constexpr const char* TITLE = "loc_cues";
    static constexpr const char* POPOVER_TEXT = "loc_premium_cues_tutorial";
    static constexpr const char* POPOVER = "cmp_cue_popover";
    static constexpr const char* FAVOURITE_MESSAGE = "loc_favorite_message";
    static constexpr const char* FAVOURITE_PANEL = "cmp_favorite_panel";
    static constexpr const char* CREDITS_PANEL = "pos_credits_panel";
    static constexpr const char* PREMIUM_TUTORIAL = "premium-cue-tutorial";
    // Names of the controls made for each cue, completed with its id.
    static constexpr const char* BUY_PREFIX = "btn_framed_blue_";
    static constexpr const char* EQUIP_PREFIX = "chk_tick_1_";
    static constexpr const char* FAVOURITE_PREFIX = "chk_tick_2_";
    static constexpr const char* TIMER_NAME = "live_turn_timer";
    static constexpr const char* TIMER_POSITION = "pos_turn_timer";
    static constexpr int PRICE_LAYER_TAG = 1000;
    static constexpr int PRICE_LAYER_Z = 50000;
    static constexpr int CREDITS_Z_ORDER = 101;
    static constexpr int TIMER_Z_ORDER = 200;
    static constexpr int STANDARD_TYPE = 1;
    static constexpr int PREMIUM_TYPE = 2;

    static CueManagementScreen* create();
    ~CueManagementScreen() override;

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void setEnabled(bool enabled) override;
    void autoStretching() override;
    void onExit() override;

    void addCue(Cue* cue);
    void addRatings(int rating, const std::string& keyPrefix, engine::Node* panel);
    void addAvailableLayer(Cue* cue, engine::Node* panel);
    void updateView(QMCheckBox* tab);
    // The bought cue's price layer gives way to the ownership controls.
    void updateBoughtCue(Cue* cue);
    // Shows the turn clock (made once) and starts it.
    TimerUI* addTimer();

    // Whether a sorts strictly before b: lower level first, then the localised name.
    static bool cueComparator(const Cue* a, const Cue* b);
    // The star pictures of a rating in half stars, first to fifth.
    static std::vector<std::string> starsOf(int rating);

    const std::vector<Cue*>& getCues() const { return cues; }
    engine::Node* getPanel(int cueId) const;
    ScrollableLayer* getScrollLayer() const { return scrollLayer; }
    CreditsUI* getCreditsPanel() const { return creditsPanel; }
    bool hasPopoverListener() const { return popoverListener != nullptr; }

  private:
    CueManagementScreen() : QuillmoorScreen(SCREEN_NAME) {}

    engine::Vec2 at(const std::string& key) const;
    void fitScrollHeight();
    void dismissPopover();

    TimerUI* timer = nullptr;
    std::vector<Cue*> cues;
    CreditsUI* creditsPanel = nullptr;
    RadioGroup* tabGroup = nullptr;
    ScrollableLayer* scrollLayer = nullptr;
    float panelStep = 0;
    RadioGroup* equipGroup = nullptr;
    std::map<std::string, engine::Vec2> panelPositions;
    std::map<int, engine::Node*> panels;
    engine::EventListenerTouchOneByOne* popoverListener = nullptr;
};

}  // namespace pool
