-- English texts and font settings of the main menu: the top bar's titles, the broadcast centre,
-- the main layer's and the new-game layer's rows, the league divisions.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_start_game', 'en', 'New Game'),
    ('loc_settings', 'en', 'Settings'),
    ('loc_league_matches', 'en', 'Your Matches'),
    ('loc_tournament', 'en', 'Tournaments'),

    -- Broadcast centre.
    ('loc_xp', 'en', '%1 / %2 XP'),
    ('loc_rank_is', 'en', 'Rank: %1'),
    ('loc_league_unlocked_at', 'en', 'League unlocks at'),
    ('loc_level', 'en', 'Level %1'),
    ('loc_season_ends', 'en', 'Season ends in'),

    -- The main layer's row.
    ('pos_league', 'en', 'Matches'),
    ('pos_tournament', 'en', 'Tournament'),
    ('pos_events', 'en', 'Events'),
    ('pos_mini_games', 'en', 'Mini Games'),
    ('pos_earn_free', 'en', 'Free Coins'),
    ('pos_get_it_now', 'en', 'Get it now!'),

    -- The new-game layer's row.
    ('loc_live_game', 'en', 'Live Game'),
    ('loc_facebook_friends_title', 'en', 'Friends'),
    ('loc_find_opponent', 'en', 'Find Opponent'),
    ('loc_start_game_random_title', 'en', 'Random Opponent'),
    ('loc_start_game_random_search_title', 'en', 'Searching...'),
    ('loc_start_game_computer_title', 'en', 'Computer'),
    ('loc_recent_opponents', 'en', 'Recent Opponents'),

    -- League divisions, 1 the lowest; -1 is a player without one.
    ('division_-1', 'en', 'No Division'),
    ('division_1', 'en', 'Bronze'),
    ('division_2', 'en', 'Silver'),
    ('division_3', 'en', 'Gold'),
    ('division_4', 'en', 'Sapphire'),
    ('division_5', 'en', 'Emerald'),
    ('division_6', 'en', 'Ruby'),
    ('division_7', 'en', 'Amethyst'),
    ('division_8', 'en', 'Diamond'),
    ('division_9', 'en', 'Black Ball');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue, font_alignment,
                  shadow, max_width, language) VALUES
    ('main_menu', 'pos_main_title', 'Lato', 40, 255, 255, 255, 'c', 'Y', 0, ''),
    ('broadcast_centre', 'pos_player_name', 'Lato', 30, 255, 255, 255, 'l', 'Y', 270, ''),
    ('broadcast_centre', 'loc_rank_is', 'Lato', 22, 232, 193, 90, 'l', 'N', 270, ''),
    ('broadcast_centre', 'loc_xp', 'Lato', 16, 255, 255, 255, 'c', 'N', 0, ''),
    ('broadcast_centre', 'pos_claim_achievements', 'Lato', 22, 255, 255, 255, 'c', 'N', 0, ''),
    ('broadcast_centre', 'pos_claim_league', 'Lato', 22, 255, 255, 255, 'c', 'N', 0, ''),
    ('broadcast_centre', 'loc_league_unlocked_at', 'Lato', 22, 220, 232, 245, 'c', 'N', 240, ''),
    ('broadcast_centre', 'loc_level', 'Lato', 30, 232, 193, 90, 'c', 'Y', 240, ''),
    ('broadcast_centre', 'loc_season_ends', 'Lato', 22, 220, 232, 245, 'c', 'N', 240, ''),
    ('broadcast_centre', 'pos_league_timer_hrs_min', 'Lato', 30, 232, 193, 90, 'r', 'Y', 0, ''),
    ('broadcast_centre', 'pos_league_timer_sec', 'Lato', 30, 232, 193, 90, 'l', 'Y', 0, ''),
    ('main_scrollable', 'pos_league', 'Lato', 30, 255, 255, 255, 'c', 'Y', 230, ''),
    ('main_scrollable', 'pos_tournament', 'Lato', 30, 255, 255, 255, 'c', 'Y', 230, ''),
    ('main_scrollable', 'pos_events', 'Lato', 30, 255, 255, 255, 'c', 'Y', 230, ''),
    ('main_scrollable', 'pos_mini_games', 'Lato', 30, 255, 255, 255, 'c', 'Y', 230, ''),
    ('main_scrollable', 'pos_earn_free', 'Lato', 30, 255, 255, 255, 'c', 'Y', 230, ''),
    ('main_scrollable', 'pos_get_it_now', 'Lato', 30, 255, 255, 255, 'c', 'Y', 230, ''),
    ('main_scrollable', 'pos_games_ready', 'Lato', 24, 255, 255, 255, 'c', 'N', 0, ''),
    ('main_scrollable', 'pos_events_reward', 'Lato', 24, 255, 255, 255, 'c', 'N', 0, ''),
    ('start_game', 'loc_live_game', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('start_game', 'loc_facebook_friends_title', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('start_game', 'loc_find_opponent', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('start_game', 'loc_start_game_random_title', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('start_game', 'loc_start_game_computer_title', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('start_game', 'loc_recent_opponents', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('start_game', 'loc_manage_favorites', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('start_game', 'loc_start_game_random_search_title', 'Lato', 28, 232, 193, 90, 'c', 'Y', 230, '');

-- The credits panel's counts, light on its dark fields.
INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('credits_panel', 'pos_credits_amount_1', 'Lato', 28, 255, 255, 255, 'c', '', 120, ''),
    ('credits_panel', 'pos_credits_amount_2', 'Lato', 28, 255, 255, 255, 'c', '', 120, '');
