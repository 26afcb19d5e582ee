-- English texts and fonts of the achievements screen.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_achievements', 'en', 'Achievements'),
    ('loc_achievements_1', 'en', 'Achievements'),
    ('loc_achievements_2', 'en', 'Reach the goals, claim coins and experience'),
    ('loc_player_achievement_value', 'en', '%1 of %2 completed'),
    ('loc_claim_all', 'en', 'Claim all'),
    ('loc_claim', 'en', 'Claim'),
    ('loc_achievement_completed_title', 'en', 'Completed!'),
    ('pos_achievement_progress_title', 'en', '%1 / %2');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('achievement_list', 'loc_achievements_1', 'LiberationSans-Bold', 44, 232, 193, 90, 'c', 'Y', 600, ''),
    ('achievement_list', 'loc_achievements_2', 'Lato', 24, 255, 255, 255, 'c', 'N', 600, ''),
    ('achievement_list', 'pos_player_name', 'LiberationSans-Bold', 30, 255, 255, 255, 'l', 'N', 260, ''),
    ('achievement_list', 'loc_player_achievement_value', 'Lato', 22, 255, 255, 255, 'l', 'N', 250, ''),
    ('achievement_list', 'loc_claim_all', 'LiberationSans-Bold', 26, 255, 255, 255, 'c', 'Y', 190, ''),
    ('achievement_list', 'pos_achievement_title', 'LiberationSans-Bold', 28, 232, 193, 90, 'l', 'N', 560, ''),
    ('achievement_list', 'pos_achievement_details', 'Lato', 22, 255, 255, 255, 'l', 'N', 580, ''),
    ('achievement_list', 'pos_achievement_coin_reward', 'LiberationSans-Bold', 26, 242, 182, 50, 'r', 'N', 120, ''),
    ('achievement_list', 'pos_achievement_xp_reward', 'LiberationSans-Bold', 24, 120, 200, 255, 'c', 'N', 160, ''),
    ('achievement_list', 'pos_achievement_progress_title', 'Lato', 22, 255, 255, 255, 'c', 'N', 200, ''),
    ('achievement_list', 'loc_claim', 'LiberationSans-Bold', 26, 255, 255, 255, 'c', 'Y', 190, ''),
    ('achievement_list', 'loc_achievement_completed_title', 'LiberationSans-Bold', 28, 47, 200, 90, 'c', 'N', 200, '');
