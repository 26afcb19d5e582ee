#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "model/MiniGameCompetition.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

class CreditsUI;

class ScrollableLayer;

// The event list ("events_selection"): one entry per fetched event side by side in a horizontal
// scroll view, each a button with the kind's picture, the name, the top prize, a countdown to the
// end (the expiry label once it has ended) and a claim badge; the credits panel in the top bar.
// The entries hold their events, so a later fetch cannot leave an entry pointing at a released
// one, and each build clears the earlier entries first. Made by
// MiniGameCompetitionSelectionScreenState, which handles its buttons. GUI thread.
class MiniGameCompetitionSelectionScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "events_selection";
    static constexpr const char* BUTTON_PREFIX = "btn_events_selection_";
    static constexpr const char* BADGE = "cmp_claim_badge";
    static constexpr const char* CLAIM_COUNT = "pos_claim_amount_offset";
    static constexpr const char* TIMER_SECONDS = "pos_event_timer_sec_offset";
    static constexpr const char* TIMER_HOURS = "pos_event_timer_hrs_min_offset";
    static constexpr const char* EXPIRED = "pos_event_expired";
    // The label before the time left, hidden once the event has ended.
    static constexpr const char* ENDS_TEXT = "loc_event_ends";
    static constexpr const char* TIMER_KEY = "events_countdown";
    static constexpr int SCROLL_TAG = 29346986;
    static constexpr int SCROLL_PADDING = 120;
    static constexpr int SCROLL_Z_ORDER = -499;
    static constexpr int CREDITS_Z_ORDER = 101;
    static constexpr int ICON_Z_ORDER = 401;

    static MiniGameCompetitionSelectionScreen* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void setEnabled(bool enabled) override;
    void autoStretching() override;

    // Replaces the entries by those of the event list as fetched, starts the countdown and hides
    // the wait dialog.
    void showMiniGameCompetitions();
    void updateMiniGameCompetition(float unused);
    static std::string getButtonName(int matchStatus);

    ScrollableLayer* getScrollView() const;
    // The events of the entries shown, in entry order.
    const std::vector<engine::RefPtr<MiniGameCompetition>>& getShownCompetitions() const { return shown_; }
    CreditsUI* getCreditsPanel() const { return credits_; }

  private:
    MiniGameCompetitionSelectionScreen() : QuillmoorScreen(SCREEN_NAME) {}

    void clearEntries();

    CreditsUI* credits_ = nullptr;
    std::vector<engine::RefPtr<MiniGameCompetition>> shown_;
    // The names the entries registered, removed with them.
    std::vector<std::string> entryNames_;
};

}  // namespace pool
