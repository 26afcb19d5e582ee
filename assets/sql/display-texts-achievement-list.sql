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

-- Names and descriptions of the goals the game server counts ("%1" the tier's target, "%2" the
-- goal's value), and of the daily goal ("%1" its version).
INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('achievement_name_0', 'en', 'First steps'),
    ('achievement_description_0', 'en', 'Finish the gameplay tutorial'),
    ('achievement_name_1', 'en', 'A touch of spin'),
    ('achievement_description_1', 'en', 'Finish the spin tutorial'),
    ('achievement_name_2', 'en', 'Winner'),
    ('achievement_description_2', 'en', 'Win %1 matches'),
    ('achievement_name_3', 'en', 'Sharp shooter'),
    ('achievement_description_3', 'en', 'Pot %1 balls'),
    ('achievement_name_4', 'en', 'Regular'),
    ('achievement_description_4', 'en', 'Finish %1 matches'),
    ('achievement_name_5', 'en', 'Collector'),
    ('achievement_description_5', 'en', 'Own %1 cues'),
    ('achievement_name_6', 'en', 'Clean sweep'),
    ('achievement_description_6', 'en', 'Win %1 matches without a foul'),
    ('achievement_name_7', 'en', 'Friendly'),
    ('achievement_description_7', 'en', 'Play %1 matches against friends'),
    ('achievement_name_8', 'en', 'Fan'),
    ('achievement_description_8', 'en', 'Like our page'),
    ('achievement_name_9', 'en', 'Critic'),
    ('achievement_description_9', 'en', 'Rate the game'),
    ('achievement_name_10', 'en', 'New look'),
    ('achievement_description_10', 'en', 'Buy an avatar'),
    ('achievement_name_11', 'en', 'Big break'),
    ('achievement_description_11', 'en', 'Pot %1 balls on the break'),
    ('daily_achievement_name_1', 'en', 'Daily: win a match'),
    ('daily_achievement_description_1', 'en', 'Win a match today'),
    ('daily_achievement_name_2', 'en', 'Daily: pot balls'),
    ('daily_achievement_description_2', 'en', 'Pot balls in your matches today'),
    ('daily_achievement_name_3', 'en', 'Daily: play a friend'),
    ('daily_achievement_description_3', 'en', 'Play a match against a friend today');
