#pragma once

#include "screens/play/PlayTestScreen.h"
#include "screens/shop/CueManagementScreenState.h"
#include "ui/ScreenController.h"

namespace pool {

class Match;

// The developer's test table: shots with the practice rules on a local match, without a server
// match, menus or messages; its back key starts it again. Only a developer's build enters it
// (ScreenState::changeState with it); no screen of the game leads here. GUI thread.
class PlayTestScreenState : public ScreenController<PlayTestScreen> {
  public:
    static constexpr const char* CUE_SHOP_BUTTON = "btn_cue_shop";

    static PlayTestScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // Starts the table again and stays.
    ScreenState* back() override;

    // A fresh test match from the break position.
    void reset();
    // After a shot, the balls bound again so that the next one can be played at once.
    void enablePoolLayer(engine::Ref* object);

    Match* getTestMatch() const { return testMatch; }

  protected:
    // A new table: the test match on it, and after each shot again.
    void viewLoaded() override;

  private:
    PlayTestScreenState() = default;
    ~PlayTestScreenState() override;

    // A new test match, racked at the break position, registered and made current.
    void makeTestMatch();

    Match* testMatch = nullptr;
};

// The cue collection opened from the test table; its way back leads to the test table.
class CueManagementTestScreenState : public CueManagementScreenState {
  public:
    static CueManagementTestScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    // To the test table, while the collection takes input.
    ScreenState* back() override;

  private:
    CueManagementTestScreenState() = default;
};

}  // namespace pool
