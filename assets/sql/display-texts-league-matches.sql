-- English texts and font settings of the match list's rows.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_start_a_game', 'en', 'Start a Game'),
    ('msg_match_fetch', 'en', 'Fetching your matches...'),
    ('loc_your_turn', 'en', 'Your Turn'),
    ('loc_their_turn', 'en', 'Their Turn'),
    ('loc_pending', 'en', 'Pending'),
    ('loc_game_over_won', 'en', 'You Won!'),
    ('loc_game_over_lost', 'en', 'You Lost'),
    ('loc_player_potted', 'en', 'Pocketed'),
    ('loc_recently_completed', 'en', 'Just finished'),
    ('loc_challenged_you', 'en', 'Challenged you!'),
    ('loc_challenge_sent', 'en', 'Challenge sent'),
    ('loc_view_results', 'en', 'View results'),
    ('loc_dismiss', 'en', 'Dismiss'),
    ('loc_unknown_opponent', 'en', 'Opponent');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue, font_alignment,
                  shadow, max_width, language) VALUES
    ('main_league_scrollable', 'loc_start_a_game', 'Lato', 30, 255, 255, 255, 'c', 'Y', 230, ''),
    ('main_league_scrollable', 'loc_your_turn', 'Lato', 30, 255, 255, 255, 'c', 'Y', 220, ''),
    ('main_league_scrollable', 'loc_their_turn', 'Lato', 30, 255, 255, 255, 'c', 'Y', 220, ''),
    ('main_league_scrollable', 'loc_pending', 'Lato', 30, 255, 255, 255, 'c', 'Y', 220, ''),
    ('main_league_scrollable', 'loc_game_over_won', 'Lato', 30, 242, 211, 90, 'c', 'Y', 220, ''),
    ('main_league_scrollable', 'loc_game_over_lost', 'Lato', 30, 255, 255, 255, 'c', 'Y', 220, ''),
    ('main_league_scrollable', 'pos_opponent_name', 'Lato', 26, 255, 255, 255, 'c', 'Y', 220, ''),
    ('main_league_scrollable', 'pos_opponent_last_played', 'Lato', 18, 220, 232, 245, 'c', 'N', 220, ''),
    ('main_league_scrollable', 'loc_player_potted', 'Lato', 18, 220, 232, 245, 'c', 'N', 220, ''),
    ('main_league_scrollable', 'loc_recently_completed', 'Lato', 22, 255, 255, 255, 'c', 'N', 220, ''),
    ('main_league_scrollable', 'loc_challenged_you', 'Lato', 22, 255, 255, 255, 'c', 'N', 220, ''),
    ('main_league_scrollable', 'loc_challenge_sent', 'Lato', 22, 255, 255, 255, 'c', 'N', 220, ''),
    ('main_league_scrollable', 'loc_view_results', 'Lato', 22, 255, 255, 255, 'c', 'N', 220, ''),
    ('main_league_scrollable', 'loc_dismiss', 'Lato', 22, 255, 255, 255, 'c', 'Y', 170, ''),
    ('main_league_scrollable', 'pos_chat_notification_number', 'Lato', 20, 255, 255, 255, 'c', 'N', 0, ''),
    ('main_league_scrollable', 'off_level', 'Lato', 18, 255, 255, 255, 'c', 'Y', 0, '');
