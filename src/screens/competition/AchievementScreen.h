#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "model/Achievement.h"
#include "ui/QuillmoorScreen.h"

namespace engine {
class MenuItem;
}

namespace pool {

class CreditsUI;
class ScrollableLayer;

// The achievements list ("achievement_list"): the player's panel with the overall bar and the
// claim-all button over a scrolled list of one panel per achievement (name, description,
// rewards, tier markers, and its progress, claim button or completed mark), added ten at a time
// as the list scrolls, and the sparkle that carries a claim to its marker or to the overall bar.
// Made by AchievementScreenState, afresh after every claim. GUI thread.
class AchievementScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "achievement_list";
    static constexpr const char* STATIC_LAYOUT = "achievement_list_static";
    static constexpr const char* LIST_LAYOUT = "achievement_list_scrollable";
    static constexpr const char* PARTICLE_ANIMATION_FINISHED = "bar_animation_finished";
    static constexpr const char* CLAIM_PREFIX = "claim_";
    static constexpr const char* CLAIM_ALL_BUTTON = "btn_framed_blue_claim_1";
    static constexpr const char* OVERALL_BAR = "cmp_progress_bar_1";
    static constexpr const char* SPARKLE_FILE = "par_xp_sparkle.plist";
    static constexpr int SCROLL_TAG = 29346986;
    static constexpr int SCROLL_Z_ORDER = -499;
    static constexpr int BATCH = 10;
    static constexpr float SPARKLE_SECONDS = 0.8f;
    static constexpr float BAR_SECONDS = 1.0f;

    // Autoreleased, not yet initialised.
    static AchievementScreen* create();
    ~AchievementScreen() override;

    // Loads asynchronously and becomes the current screen.
    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void autoStretching() override;
    void setEnabled(bool enabled) override;

    void addAchievements();
    // Adds the next batch when the scrolled position has reached the panels added so far.
    void addMoreAchievements();
    void checkAndAddAchievements(int shown);
    void addAchievement(Achievement* achievement);
    void addTiers(int filled, int count, const engine::Vec2& origin);
    void playClaimAnimation(engine::MenuItem* button);
    void playAchievementBarAnimation();

    bool canClaimAll() const { return claimAll_; }
    int getAddedCount() const { return added_; }
    ScrollableLayer* getScrollView() const { return scroll_; }
    // The achievement a claim button carries, or null.
    static Achievement* getAchievementOf(const engine::Node* button);

  private:
    AchievementScreen() : QuillmoorScreen(SCREEN_NAME) {}

    // Design position of a list-layout key for the panel at origin.
    engine::Vec2 at(const engine::Vec2& origin, const std::string& key) const;
    bool hasOffset(const std::string& key) const { return offsets_.count(key) > 0; }
    void fitScrollHeight();
    // The x-scale of a bar that shows share of its background's width (0 when either has none).
    static float barScale(const engine::Node* bar, const engine::Node* background, float share);

    ScrollableLayer* scroll_ = nullptr;
    CreditsUI* credits_ = nullptr;
    int completedAtAnimation_ = 0;
    bool claimAll_ = false;
    engine::Vec2 origin_;
    std::map<std::string, engine::Vec2> offsets_;
    float coinScale_ = 1;
    // Held by the view, so a daily achievement the model replaces meanwhile stays valid here.
    std::vector<engine::RefPtr<Achievement>> achievements_;
    int added_ = 0;
};

// The list's order: the daily achievement, then claimable, unfinished, started, lower id first.
bool achievementComparator(const Achievement* a, const Achievement* b);

}  // namespace pool
