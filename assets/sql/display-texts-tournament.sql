-- English texts and fonts of the knockout tournament screens, and the texts of the game server's
-- tournament error codes; runs after display.sql.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('pos_prize', 'en', 'First prize'),
    ('pos_entry_cost', 'en', 'Entry'),
    ('loc_vs', 'en', 'vs'),
    ('pos_winner', 'en', 'Winner!'),
    ('loc_black_ball_remaining', 'en', 'Black ball left'),
    ('loc_ball_remaining', 'en', '%1 ball left'),
    ('loc_balls_remaining', 'en', '%1 balls left'),
    ('loc_tournament_complete', 'en', 'Tournament complete!'),
    ('loc_tournament_1st_text', 'en', 'You won the tournament!'),
    ('loc_tournament_2nd_text', 'en', 'You finished second!'),
    ('loc_framed_blue_wide', 'en', 'Continue'),
    ('error_10900', 'en', 'This tournament could not be found.'),
    ('error_10901', 'en', 'This tournament is not open for entry.'),
    ('error_10902', 'en', 'You are still playing in another tournament.'),
    ('error_10903', 'en', 'Your next opponent is not known yet.');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('main_tournament_scrollable', 'pos_prize', 'Lato', 26, 232, 193, 90, 'c', 'N', 260, ''),
    ('main_tournament_scrollable', 'pos_reward_amount', 'LiberationSans-Bold', 40, 255, 255, 255, 'c', 'Y', 260, ''),
    ('main_tournament_scrollable', 'pos_entry_cost', 'Lato', 26, 232, 193, 90, 'c', 'N', 260, ''),
    ('main_tournament_scrollable', 'pos_entry_amount', 'LiberationSans-Bold', 34, 255, 255, 255, 'c', 'Y', 260, ''),
    ('tournament', 'loc_tournament', 'LiberationSans-Bold', 40, 232, 193, 90, 'c', 'Y', 500, ''),
    ('tournament', 'pos_first_prize', 'LiberationSans-Bold', 28, 242, 211, 90, 'l', 'Y', 120, ''),
    ('tournament', 'pos_second_prize', 'LiberationSans-Bold', 28, 208, 216, 228, 'l', 'Y', 120, ''),
    ('tournament', 'pos_player_details', 'Lato', 18, 255, 255, 255, 'c', 'N', 150, ''),
    ('tournament', 'pos_winner', 'LiberationSans-Bold', 20, 242, 211, 90, 'c', 'Y', 150, ''),
    ('tournament', 'pos_opponent_name', 'LiberationSans-Bold', 18, 255, 255, 255, 'c', 'N', 160, ''),
    ('tournament', 'loc_vs', 'LiberationSans-Bold', 24, 232, 193, 90, 'c', 'Y', 60, ''),
    ('tournament', 'off_level', 'LiberationSans-Bold', 14, 255, 255, 255, 'c', 'N', 40, ''),
    ('tournament', 'off_left_level', 'LiberationSans-Bold', 14, 255, 255, 255, 'c', 'N', 40, ''),
    ('tournament_popup', 'loc_tournament_complete', 'LiberationSans-Bold', 38, 232, 193, 90, 'c', 'Y', 540, ''),
    ('tournament_popup', 'pos_final_position', 'LiberationSans-Bold', 32, 255, 255, 255, 'c', 'Y', 540, ''),
    ('tournament_popup', 'pos_reward_amount', 'LiberationSans-Bold', 40, 242, 182, 50, 'l', 'Y', 240, ''),
    ('tournament_popup', 'loc_framed_blue_wide', 'LiberationSans-Bold', 28, 255, 255, 255, 'c', 'Y', 320, '');
