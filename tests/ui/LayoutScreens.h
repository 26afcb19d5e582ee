#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace pool::testing {

// The screens whose font rows serve a layout's texts, where that is not the layout's own name.
inline const std::map<std::string, std::vector<std::string>> LAYOUT_SCREENS = {
    {"game_replay_panel", {"game_replay"}},
    {"game_boost", {"boost", "gameplay"}},
    {"game_pool", {"gameplay"}},
    {"more_turns", {"mini_game"}},
    {"ingame_update", {"gameplay"}},
    {"game_slider", {"gameplay"}},
    {"first_screen_first_layer", {"first_screen"}},
    {"first_screen_login_layer", {"first_screen"}},
    {"first_screen_sign_up_layer", {"first_screen"}},
    {"first_screen_forgot_password_layer", {"first_screen"}},
    {"match_results_live", {"match_results"}},
    {"match_results_turn", {"match_results"}},
    {"tutorial_general", {"tutorial"}},
    {"tutorial_spin", {"tutorial"}},
    {"settings_general_android", {"settings_general"}},
    {"settings_general_google_play", {"settings_general"}},
    {"gameplay_tutorial", {"gameplay"}},
    {"broadcast_left", {"broadcast_centre"}},
    {"broadcast_right", {"broadcast_centre"}},
    {"achievement_list_static", {"achievement_list"}},
    {"achievement_list_scrollable", {"achievement_list"}},
    {"cue_management_static", {"cue_management"}},
    {"cue_management_scrollable", {"cue_management"}},
    {"events_result_timeout", {"events_result"}},
};

// Pictures that stand where a text does only while that text is hidden: the achievement's claim
// button replaces its progress and its completed mark.
inline const std::set<std::pair<std::string, std::string>> SHOWN_APART = {
    {"achievement_list_scrollable", "btn_framed_blue_claim"},
    // A cue panel's buy button stands where the level lock and the owned cue's ticks do; an
    // avatar's price only on one not owned, the choice's marker only on one owned.
    {"cue_management_scrollable", "btn_framed_blue"},
    {"select_avatar", "cmp_avatar_selected"},
};

}  // namespace pool::testing
