#pragma once

#include "engine/base/Ref.h"
#include "screens/minigames/HeldMiniGameCompetition.h"
#include "screens/minigames/MiniGameCompetitionLeaderboardScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class WebResponse;

// The event leaderboard's controller, opened from the event details: each show() builds a new
// board and asks the server for ranks 1 to 25 behind the wait dialog; every later page (26-50,
// 51-75, ...) is asked for when the board nears its last row, one request at a time, until a page
// comes back short. A failed page shows "msg_leaderboard_fetch_failed" and is asked for again at
// the next near-end. Back leads to the details while no dialog holds the board. GUI thread.
class MiniGameCompetitionLeaderboardScreenState
    : public ScreenController<MiniGameCompetitionLeaderboardScreen>, public HeldMiniGameCompetition {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* LEADERBOARD_PATH = "mini_game_competitions/leaderboard";
    static constexpr const char* LOADING_TEXT = "msg_loading";
    static constexpr const char* FETCH_FAILED_TEXT = "msg_leaderboard_fetch_failed";
    static constexpr int PAGE_SIZE = 25;
    static constexpr float ERROR_SECONDS = 3.0f;

    static MiniGameCompetitionLeaderboardScreenState* getInstance();


    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    void fetchMoreDataFromServer();
    void getLeaderboard(int top, int bottom);
    void getLeaderboardCompletion(WebResponse* response);

    bool isEndReached() const { return endReached_; }
    bool isLoading() const { return isLoading_; }
    int getFetchedCount() const { return fetchedCount_; }

  private:
    MiniGameCompetitionLeaderboardScreenState() = default;

    // The on-enter step of a new board: the wait dialog and the first page.
    void enterView();

    bool endReached_ = false;
    bool isLoading_ = false;
    int fetchedCount_ = 0;
};

}  // namespace pool
