-- English texts and fonts of the event leaderboard.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('pos_event_leaderboard', 'en', '%1: Leaderboard'),
    ('msg_leaderboard_fetch_failed', 'en', 'The leaderboard could not be loaded. Please try again.');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('events_leaderboard', 'pos_event_leaderboard', 'LiberationSans-Bold', 40, 232, 193, 90, 'c', 'Y', 900, ''),
    ('events_leaderboard', 'pos_player_rank', 'LiberationSans-Bold', 32, 255, 255, 255, 'c', 'N', 100, ''),
    ('events_leaderboard', 'pos_player_name', 'LiberationSans-Bold', 28, 255, 255, 255, 'l', 'N', 560, ''),
    ('events_leaderboard', 'pos_score', 'LiberationSans-Bold', 30, 242, 211, 90, 'c', 'N', 220, '');
