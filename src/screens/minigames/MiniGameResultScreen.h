#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "model/MiniGame.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

class WebResponse;

// The result of a skill shot or a spin, as a dialog layer ("mini_game_result") over the game's
// view: the prize the server paid, with its picture, or the loss; the tickets of the game left;
// try again while a ticket is there, else the purchase of a pack; and the countdown to the next
// free ticket, after which it asks the server whether the free ticket has come. It shows the
// prize only: the server has paid it and its answer set the balances. GUI thread.
class MiniGameResultScreen : public QuillmoorScreen {
  public:
    static constexpr const char* LAYOUT = "mini_game_result";
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";
    static constexpr const char* TRY_AGAIN_BUTTON = "btn_framed_blue_large_1";
    static constexpr const char* TRY_AGAIN_TEXT = "loc_try_again";
    static constexpr const char* BUY_BUTTON = "btn_framed_blue_large_2";
    static constexpr const char* BUY_TICKETS_TEXT = "loc_buy_tickets";
    static constexpr const char* BUY_SPINS_TEXT = "loc_buy_spins";
    static constexpr const char* FREE_TICKETS = "loc_free_tickets";
    static constexpr const char* NEXT_FREE_TICKET = "loc_next_free_ticket";
    static constexpr const char* FREE_SPINS = "loc_free_spins";
    static constexpr const char* NEXT_SPIN = "loc_next_spin";
    static constexpr const char* TITLE = "pos_title";
    static constexpr const char* WINNINGS = "pos_winnings";
    static constexpr const char* PRIZE_IMAGE = "pos_prize_image";
    static constexpr const char* TICKETS_AMOUNT = "pos_free_tickets_amount";
    static constexpr const char* TIMER_HOURS = "pos_wheel_timer_hrs_min";
    static constexpr const char* TIMER_SECONDS = "pos_wheel_timer_sec";
    static constexpr const char* GOT_FREE_TICKET = "pos_got_a_free_ticket";
    static constexpr const char* WIN_TEXT = "pos_win";
    static constexpr const char* LOST_TEXT = "pos_lost";
    static constexpr const char* LOST_DESCRIPTION = "pos_lost_description";
    static constexpr const char* PRIZE_TEXT_PREFIX = "pos_winnings_";
    static constexpr const char* PRIZE_IMAGE_PREFIX = "cmp_prize_image_";
    static constexpr const char* FREE_TICKET_PATH = "is_free_ticket_available";
    static constexpr const char* TIMER_KEY = "mini_game_result_countdown";
    static constexpr int PRIZE_Z = 101;
    // The countdown runs a minute past the server's time before it asks.
    static constexpr int GRACE_SECONDS = 60;
    // Asked when more than this has passed since the last question; after the first few
    // questions at most once a minute.
    static constexpr int CHECK_AFTER_SECONDS = 10;
    static constexpr int QUICK_CHECKS = 3;
    static constexpr int SLOW_CHECK_AFTER_SECONDS = 59;
    static constexpr float ERROR_SECONDS = 3.0f;

    static MiniGameResultScreen* create();

    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getDialogLayerName() const override { return LAYOUT; }
    void setEnabled(bool enabled) override { QuillmoorScreen::setEnabled(enabled); }

    void showResult(MiniGame* game);
    void updateTime(float delta);
    void checkFreeTicketAvailabilityFromServer();
    void handleCheckFreeTicketAvailabilityFromServer(WebResponse* response);

    // The amount the dialog shows as won, 0 for a loss.
    int getShownAmount() const { return amount_; }
    // The picture's frame name ("" for a loss) and the prize text's name.
    const std::string& getPrizeImage() const { return prizeImage_; }
    const std::string& getPrizeTextName() const { return prizeText_; }
    int getChecks() const { return checks_; }
    bool isCountingDown() const { return countingDown_; }

  private:
    MiniGameResultScreen() : QuillmoorScreen(LAYOUT) {}

    void setShown(const char* name, bool shown);

    // Held while the dialog shows its result.
    engine::RefPtr<MiniGame> game_;
    long long shownAt_ = 0;
    long long lastCheck_ = 0;
    int checks_ = 0;
    int amount_ = 0;
    bool countingDown_ = false;
    std::string prizeImage_;
    std::string prizeText_;
};

}  // namespace pool
