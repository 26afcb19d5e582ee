-- Texts and fonts of the play views around the table ("gameplay"), the other-match panel
-- ("ingame_update") and the boost strip.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('pos_your_turn', 'en', 'Your turn'),
    ('pos_opponent_turn', 'en', 'Your opponent''s turn'),
    ('pos_foul', 'en', 'Foul!'),
    ('pos_solids', 'en', 'You are solids'),
    ('pos_stripes', 'en', 'You are stripes'),
    ('pos_you_win', 'en', 'You win!'),
    ('pos_you_lose', 'en', 'You lose'),
    ('pos_opponent_played', 'en', 'Your opponent has played'),
    ('pos_opponent_unknown', 'en', 'Opponent'),
    ('loc_opponents_turn', 'en', 'Waiting for %1 to play'),
    ('loc_match_timer_1', 'en', 'Match'),
    ('loc_match_timer_2', 'en', 'Match'),
    -- Fouls as the local server names them.
    ('foul_description_50001', 'en', 'The cue ball was pocketed'),
    ('foul_description_50002', 'en', 'The black ball went down too early'),
    ('foul_description_50003', 'en', 'No ball reached a cushion'),
    ('foul_description_50005', 'en', 'The wrong ball was hit first'),
    -- A live turn that ran out.
    ('foul_description_1', 'en', 'The turn ran out of time'),
    ('msg_table_refused', 'en', 'The table could not be set up. Please try again.');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('gameplay', 'pos_player_name', 'Lato', 26, 255, 255, 255, 'l', '', 280, ''),
    ('gameplay', 'pos_opponent_name', 'Lato', 26, 255, 255, 255, 'r', '', 280, ''),
    ('gameplay', 'pos_message_1', 'Lato', 40, 255, 255, 255, '', 'Y', 0, ''),
    ('gameplay', 'pos_message_2', 'Lato', 40, 255, 255, 255, '', 'Y', 0, ''),
    ('gameplay', 'pos_message_3', 'Lato', 40, 255, 255, 255, '', 'Y', 0, ''),
    ('gameplay', 'pos_chat_notification_number', 'Lato', 20, 255, 255, 255, '', '', 0, ''),
    ('gameplay', 'pos_aim_amount', 'Lato', 22, 255, 255, 255, '', '', 0, ''),
    ('gameplay', 'pos_collide_amount', 'Lato', 22, 255, 255, 255, '', '', 0, ''),
    ('gameplay', 'pos_rebound_amount', 'Lato', 22, 255, 255, 255, '', '', 0, ''),
    ('gameplay', 'loc_opponents_turn', 'Lato', 26, 255, 255, 255, '', '', 0, ''),
    ('gameplay', 'pos_player_shot_timer_start', 'Lato', 24, 255, 255, 255, '', 'Y', 0, ''),
    ('gameplay', 'pos_opponent_shot_timer_start', 'Lato', 24, 255, 255, 255, '', 'Y', 0, ''),
    ('gameplay', 'loc_player_match_timer', 'Lato', 22, 255, 255, 255, '', '', 0, ''),
    ('gameplay', 'loc_opponent_match_timer', 'Lato', 22, 255, 255, 255, '', '', 0, ''),
    ('gameplay', 'loc_match_timer_1', 'Lato', 18, 200, 210, 220, '', '', 0, ''),
    ('gameplay', 'loc_match_timer_2', 'Lato', 18, 200, 210, 220, '', '', 0, ''),
    ('ingame_update', 'pos_opponent_name', 'Lato', 28, 255, 255, 255, '', '', 0, '');

-- The gameplay tips.
INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_disable_tips', 'en', 'Don''t show this tip again'),
    ('loc_gameplay_tip_text_1', 'en', 'Break: drag to aim, pull the power bar down and let go.'),
    ('loc_gameplay_tip_text_3', 'en', 'Your group is cleared: pot the black ball to win.'),
    ('loc_gameplay_tip_text_4', 'en', 'You are stripes: pot balls 9 to 15, then the black.'),
    ('loc_gameplay_tip_text_5', 'en', 'You are solids: pot balls 1 to 7, then the black.'),
    ('loc_gameplay_tip_text_6', 'en', 'The cue ball went down: your opponent has the ball in hand.'),
    ('loc_gameplay_tip_text_7', 'en', 'Hit one of your own balls first, or it is a foul.'),
    ('loc_gameplay_tip_text_8', 'en', 'Potting the black before your stripes loses the match.'),
    ('loc_gameplay_tip_text_9', 'en', 'Potting the black before your solids loses the match.'),
    ('loc_gameplay_tip_text_10', 'en', 'After the hit a ball must reach a cushion, or it is a foul.'),
    ('loc_gameplay_tip_text_11', 'en', 'Your other matches wait in the panel at the bottom.'),
    ('loc_gameplay_tip_text_12', 'en', 'Ball in hand: drag the cue ball where you like.'),
    ('loc_gameplay_tip_text_13', 'en', 'The table is open: pot any ball but the black to take its group.');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('gameplay_tip', 'loc_gameplay_tip_text', 'Lato', 28, 255, 255, 255, '', '', 560, ''),
    ('gameplay_tip', 'loc_disable_tips', 'Lato', 22, 220, 225, 230, 'l', '', 0, '');
INSERT INTO localised_text (text_name, language, label_text) VALUES ('msg_match_not_found', 'en', 'This match could not be opened.');

-- Texts shared by the numbered copies of a name, and the countdown labels before they count.
INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_gameplay_tip_text', 'en', 'Tip'),
    ('loc_match_timer', 'en', 'Match'),
    ('loc_match_over', 'en', 'Match over'),
    ('loc_player_match_timer', 'en', '0:00'),
    ('loc_opponent_match_timer', 'en', '0:00');
