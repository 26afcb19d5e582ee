-- English texts and font settings of the start-game menu, the recent opponents' list and the
-- play screen's panel of other matches; runs after display.sql.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('msg_match_random', 'en', 'Looking for an opponent...'),
    ('msg_match_bot', 'en', 'Setting up a match against the computer...'),
    ('msg_match_rematch_fetch', 'en', 'Fetching your recent opponents...'),
    ('loc_challenge', 'en', 'Challenge'),
    ('loc_random_opponent', 'en', 'Random'),
    ('loc_quick_play', 'en', 'Quick play'),
    -- The game server's message when the player waits in the queue for a random opponent.
    ('error_10308', 'en', 'In the queue for an opponent.');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('recent_opponents', 'loc_recent_opponents', 'Arial-Bold', 40, 255, 255, 255, 'c', 'Y', 0, ''),
    ('recent_opponents', 'pos_recent_opponent_name', 'Arial-Bold', 30, 255, 255, 255, 'l', 'Y', 560, ''),
    ('recent_opponents', 'pos_recent_opponent_last_played', 'Lato', 22, 200, 212, 228, 'l', 'N', 560, ''),
    ('recent_opponents', 'loc_challenge', 'Arial-Bold', 24, 255, 255, 255, 'c', 'Y', 160, ''),
    ('game_slider', 'pos_new_opponent_name', 'Arial-Bold', 22, 255, 255, 255, 'l', 'Y', 112, ''),
    ('game_slider', 'pos_last_played', 'Lato', 18, 200, 212, 228, 'l', 'N', 112, ''),
    ('game_slider', 'loc_random_opponent', 'Arial-Bold', 15, 255, 255, 255, 'c', 'N', 0, ''),
    ('game_slider', 'loc_quick_play', 'Arial-Bold', 22, 232, 193, 90, 'c', 'Y', 0, '');
