#pragma once

#include <array>
#include <string>

#include "physics/Engine.h"
#include "physics/ReboundTable.h"
#include "screens/minigames/MiniGameScreen.h"

namespace pool {

class PoolTutorial;
class ReboundShotGame;

// The skill shot's view ("rebound_shot"): the table with its prize overlay, the eight zone
// highlights, the pulsing marker of the right cushion, the prize labels, the cue-shop tab and
// button, the two tips, and the zone under the rolling cue ball lit frame by frame. Holds no flow
// of its own: its controller binds the game after the configuration and drives the animations.
// GUI thread.
class ReboundShotScreen : public MiniGameScreen {
  public:
    static constexpr const char* SCREEN_NAME = "rebound_shot";
    static constexpr const char* TABLE_OVERLAY = "cmp_table_overlay";
    static constexpr const char* CUE_SHOP_TAB = "cmp_cue_shop_tab";
    static constexpr const char* CUE_SHOP_BUTTON = "btn_cue_shop";
    static constexpr const char* HIGHLIGHT_PREFIX = "cmp_highlight_";
    static constexpr const char* RIGHT_EDGE = "cmp_right_edge";
    static constexpr const char* REWARD_PREFIX = "pos_rewards_";
    static constexpr const char* POCKET_REWARD = "pos_rewards";
    static constexpr const char* POCKET_PREFIX = "cmp_table_pocket_";
    static constexpr const char* TIP_GROUP = "gameplay_tip";
    static constexpr const char* TIP_LAYOUT = "gameplay_tip";
    static constexpr const char* HIGHLIGHT_KEY = "rebound_highlight";
    static constexpr int REWARD_COUNT = 7;
    static constexpr int OVERLAY_DEPTH = 100;
    static constexpr int HIGHLIGHT_DEPTH = 101;
    static constexpr int CUE_SHOP_Z = 101;
    static constexpr uint8_t EDGE_LOW_OPACITY = 77;
    static constexpr float EDGE_FADE_OUT = 0.8f;
    static constexpr float EDGE_FADE_IN = 1.0f;
    // The sections and the pockets' surroundings, in table units (the table's own).
    static constexpr std::array<double, 7> SECTION_BOUNDARIES = ReboundTable::SECTION_BOUNDARIES;

    static ReboundShotScreen* create();

    bool init();
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void onExit() override;

    // Binds the game once its configuration is in: the prizes, the balls and the cue.
    void displayBalls(ReboundShotGame* game);
    void displayRewards(MiniGame* game) override;
    void displayEdgeAnimation();
    void stopEdgeAnimation();
    void startSectionAnimation();
    void stopSectionAnimation();
    void animateHighlight(float delta);
    void showHighlight(int zone);
    void handleCueBallPocketed(EngineEvent event);
    void showBeginningTutorial();
    void showEdgeTutorial();
    // The tip made last, null before the first.
    PoolTutorial* getTutorial() const { return currentTip_; }
    bool isSectionAnimationRunning() const { return highlighting_; }
    // The zone lit now, -1 when none is.
    int getShownHighlight() const;

  private:
    ReboundShotScreen() : MiniGameScreen(SCREEN_NAME) {}
    ~ReboundShotScreen() override;

    // A container holding the picture at the layout point, registered under the name.
    engine::Node* addHolder(const std::string& name, const std::string& frame, const engine::Vec2& at, int depth);
    void showTip(const char* hintName, bool dismissable, const std::vector<const char*>& hints);

    ReboundShotGame* game_ = nullptr;
    PoolTutorial* currentTip_ = nullptr;
    bool highlighting_ = false;
};

}  // namespace pool
