#pragma once

#include "screens/LayoutDialog.h"

namespace pool {

// The level-up dialog: the new level with its icon and rank title, the reward of the levels
// passed, and either the cue the new level unlocks or, when the rise opened the league, the
// league's invitation. Shown over the current screen under the layer name "level_up_popup".
// GUI thread.
class LevelUpDialog : public LayoutDialog {
  public:
    static constexpr const char* LAYOUT = "level_up_popup";
    static constexpr const char* LEAGUE_LAYOUT = "level_up_popup_league";
    static constexpr const char* DIALOG_LAYER = "level_up_popup";
    static constexpr const char* PANEL = "pa9_framed_panel";
    static constexpr const char* CUE_PANEL_SIZE = "pa9_framed_panel:size_2";
    static constexpr const char* LEAGUE_PANEL_SIZE = "pa9_framed_panel:size_3";
    static constexpr const char* CUE_UNLOCKED = "loc_cue_unlocked";
    static constexpr const char* CUE_IMAGE_PREFIX = "cue_";

    // Autoreleased, not yet opened.
    static LevelUpDialog* create();

    void display() override;

  private:
    LevelUpDialog() : LayoutDialog(LAYOUT, DIALOG_LAYER) {}

    // True when the unlocked cue's picture is shown.
    bool addUnlockedCue();
};

}  // namespace pool
