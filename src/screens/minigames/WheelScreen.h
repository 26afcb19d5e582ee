#pragma once

#include <string>

#include "screens/minigames/MiniGameScreen.h"

namespace pool {

class Wheel;
class WheelNode;

// The prize wheel's view ("wheel"): the wheel node with its twelve sectors' labels and icons, the
// hub, the background, the peg that leans against the spin, and the coin amounts in order, over
// the mini games' common view (its table hidden). Holds no flow of its own. GUI thread.
class WheelScreen : public MiniGameScreen {
  public:
    static constexpr const char* SCREEN_NAME = "wheel";
    static constexpr const char* PEG = "cmp_wheel_peg";
    static constexpr const char* PEG_POINT = "pos_peg_rotation_point";
    static constexpr const char* WHEEL_POINT = "pos_wheel_component";
    static constexpr const char* CENTRE = "cmp_wheel_center";
    static constexpr const char* BACKGROUND = "cmp_wheel_bg";
    static constexpr const char* COIN_PREFIX = "pos_coin_amount_";
    static constexpr const char* COIN_TEXT = "pos_coin_amount";
    static constexpr const char* REWARD_PREFIX = "pos_rewards_";
    static constexpr const char* ICON_PREFIX = "cmp_icon_";
    static constexpr const char* PEG_KEY = "wheel_peg";
    static constexpr int PEG_Z_OFFSET = 302;
    static constexpr int WHEEL_Z = 102;
    static constexpr int BACKGROUND_Z = 101;
    static constexpr float LABEL_RADIUS = 100;
    static constexpr float ICON_RADIUS = 180;
    static constexpr float PEG_SPEED = 140;
    static constexpr float PEG_FLICK = 20;

    static WheelScreen* create();

    bool init();
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void setEnabled(bool enabled) override;

    void displayWheel(Wheel* wheel);
    void displayRewards(MiniGame* game) override;
    void startPeg();
    void movePeg(float delta);
    void stopPeg();
    WheelNode* getWheelNode() const { return node_; }

  private:
    WheelScreen() : MiniGameScreen(SCREEN_NAME) {}

    WheelNode* node_ = nullptr;
};

}  // namespace pool
