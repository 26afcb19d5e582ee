#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace engine {
class Layer;
class Sprite3D;
}  // namespace engine

namespace pool {

// The coin toss dialog over the table: the coin flies up, spins and lands on the win or the loss
// face, then a line of text grows, holds and shrinks, and "coin_animation_done" is raised. A tap
// during the flight lands the coin at once. Made and shown by FlippingCoinScreenState; stays
// registered on its table view with the coin and the text hidden once finished. GUI thread.
class FlippingCoinScreen : public QuillmoorScreen {
  public:
    static constexpr const char* COIN_ANIMATION_DONE = "coin_animation_done";
    static constexpr const char* DIALOG_LAYER_NAME = "flipping_coin";
    static constexpr const char* LAYOUT = "flipping_coin";
    static constexpr const char* COIN_MODEL = "pr_coin.obj";
    static constexpr const char* COIN_TEXTURE = "pr_coin_texture.png";
    static constexpr const char* START_SOUND = "flipping_coin_start.mp3";
    static constexpr const char* END_SOUND = "flipping_coin_end.mp3";
    static constexpr const char* WIN_TEXT = "pos_toss_win_detail";
    static constexpr const char* LOSS_TEXT = "pos_toss_loss_detail";
    static constexpr const char* TEXT_LINE = "pos_textline_1";
    static constexpr float FLIGHT_SECONDS = 2.0f;
    static constexpr float TOP_SECONDS = 1.5f;
    static constexpr float WIN_SPIN = 1080.0f;
    static constexpr float LOSS_SPIN = 1260.0f;
    static constexpr float WIN_ANGLE = 90.0f;
    static constexpr float LOSS_ANGLE = 270.0f;

    // Autoreleased.
    static FlippingCoinScreen* create() { return make(new FlippingCoinScreen()); }

    // As a dialog over the current screen, with the shared sheets only, loaded asynchronously.
    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER_NAME; }

    // Marks the current match's toss as shown (saved in the background) and, the first time,
    // starts the coin's flight; won is the toss result to land on.
    void showCoinAnimation(bool won);
    // Ends the flight: the end sound, the coin at rest on its face at "coin_end", the text.
    void showCoinResult();
    void showResultMessage();

    engine::Sprite3D* getCoin() const { return coin_; }
    engine::Layer* getMessageLayer() const { return messageLayer_; }
    bool hasWon() const { return won_; }
    // The text has shrunk away and "coin_animation_done" has been raised.
    bool isFinished() const { return finished_; }

  protected:
    FlippingCoinScreen() : QuillmoorScreen(DIALOG_LAYER_NAME) {}

  private:
    engine::Sprite3D* coin_ = nullptr;
    engine::Layer* messageLayer_ = nullptr;
    bool won_ = false;
    int startSoundId_ = 0;
    bool finished_ = false;
};

}  // namespace pool
