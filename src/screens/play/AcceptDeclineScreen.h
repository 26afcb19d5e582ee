#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

class Player;

// The invitation popup: who invites the player, with accept, decline and close. Made and shown
// over the main menu or the table by AcceptDeclineScreenState, which handles its buttons. GUI
// thread.
class AcceptDeclineScreen : public QuillmoorScreen {
  public:
    static constexpr const char* DIALOG_LAYER_NAME = "challenge_popup";
    static constexpr const char* LAYOUT = "challenge_popup";
    static constexpr const char* OPPONENT_NAME = "pos_opponent_name";

    // Autoreleased.
    static AcceptDeclineScreen* create() { return make(new AcceptDeclineScreen()); }

    // As a dialog over the current screen, with the shared sheets only, loaded asynchronously.
    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER_NAME; }

  protected:
    AcceptDeclineScreen();
    ~AcceptDeclineScreen() override;

  private:
    engine::RefPtr<Player> placeholder_;
};

}  // namespace pool
