-- English texts and font settings of the coin toss, the invitation popup, the forfeit popup and
-- the result popup; runs after display.sql.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    -- A request of these popups whose answer cannot be read.
    ('msg_server_answer_unreadable', 'en', 'The server''s answer could not be read. Please try again.'),

    -- The coin toss.
    ('pos_toss_win_detail', 'en', 'You won the toss. You break!'),
    ('pos_toss_loss_detail', 'en', 'Your opponent won the toss and breaks.'),

    -- The invitation popup.
    ('loc_challenge_title', 'en', 'New challenge'),
    ('loc_challenge_detail', 'en', 'wants to play a game of pool with you.'),
    ('loc_challenge_accept', 'en', 'Accept'),
    ('loc_challenge_refuse', 'en', 'Decline'),
    ('msg_match_accepting', 'en', 'Accepting the challenge...'),
    ('msg_match_refusing', 'en', 'Declining the challenge...'),

    -- The forfeit popup.
    ('loc_forfeit_game', 'en', 'Give up this game? It counts as a loss.'),
    ('loc_forfeit_tournament', 'en', 'Give up this game? You leave the tournament.'),
    ('loc_forfeit_confirm', 'en', 'Forfeit'),
    ('loc_forfeit_cancel', 'en', 'Keep playing'),
    ('msg_match_forfeit', 'en', 'Forfeiting the match...'),
    ('msg_match_forfeited', 'en', 'You forfeited the match.'),

    -- The result popup. The outcome types are those of the game server's results: 0 lost,
    -- 1 won, 2 won because the opponent forfeited.
    ('loc_you_won', 'en', 'YOU WON!'),
    ('loc_you_lost', 'en', 'YOU LOST'),
    ('loc_streak', 'en', 'Streak x%1'),
    ('loc_result_points', 'en', 'Points'),
    ('loc_result_total', 'en', 'Total'),
    ('loc_result_coins', 'en', 'Coins'),
    ('loc_result_rematch', 'en', 'Rematch'),
    ('loc_result_replay', 'en', 'Replay'),
    ('loc_result_share', 'en', 'Share'),
    ('loc_result_friends', 'en', 'Play a friend'),
    ('loc_result_chat', 'en', 'Chat'),
    ('pos_result_notification_0', 'en', 'Better luck next time.'),
    ('pos_result_notification_1', 'en', 'You won the match!'),
    ('pos_result_notification_2', 'en', 'Your opponent forfeited the match.'),
    ('msg_match_start', 'en', 'Starting the match...'),
    ('msg_match_rematch_invite', 'en', 'Your rematch invitation has been sent.'),
    ('fb_match_share_name', 'en', 'I just beat %1 at %app_name!'),
    ('fb_match_share_name_loss', 'en', 'I just played %1 at %app_name.'),
    ('fb_match_share_caption', 'en', 'Eight-ball pool against friends and players everywhere.'),
    ('fb_match_share_description', 'en', 'Think you can beat me? Challenge me to a game of %app_name.'),
    ('fb_match_share_link', 'en', 'https://pool.quillmoor.example/'),
    ('fb_match_share_picture', 'en', 'https://pool.quillmoor.example/share.png');

-- Columns: screen, text, font ("Arial-Bold" is the bold system font, "Lato" the packaged one),
-- size, red, green, blue, alignment, shadow, maximum width (0: none), language ('' for all).
INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('flipping_coin', 'pos_textline_1', 'Arial-Bold', 40, 255, 255, 255, 'c', 'Y', 1000, ''),

    ('challenge_popup', 'loc_challenge_title', 'Arial-Bold', 38, 232, 193, 90, 'c', 'Y', 0, ''),
    ('challenge_popup', 'pos_opponent_name', 'Arial-Bold', 44, 255, 255, 255, 'c', 'Y', 560, ''),
    ('challenge_popup', 'loc_challenge_detail', 'Lato', 26, 220, 228, 238, 'c', 'N', 560, ''),
    ('challenge_popup', 'loc_challenge_accept', 'Arial-Bold', 28, 255, 255, 255, 'c', 'Y', 200, ''),
    ('challenge_popup', 'loc_challenge_refuse', 'Arial-Bold', 28, 255, 255, 255, 'c', 'Y', 180, ''),

    ('forfeit', 'loc_forfeit_game', 'Lato', 28, 255, 255, 255, 'c', 'N', 540, ''),
    ('forfeit', 'loc_forfeit_tournament', 'Lato', 28, 255, 255, 255, 'c', 'N', 540, ''),
    ('forfeit', 'loc_forfeit_confirm', 'Arial-Bold', 28, 255, 255, 255, 'c', 'Y', 200, ''),
    ('forfeit', 'loc_forfeit_cancel', 'Arial-Bold', 26, 255, 255, 255, 'c', 'Y', 180, ''),

    ('match_results', 'loc_you_won', 'Arial-Bold', 64, 255, 216, 106, 'c', 'Y', 0, ''),
    ('match_results', 'loc_you_lost', 'Arial-Bold', 64, 196, 206, 218, 'c', 'Y', 0, ''),
    ('match_results', 'pos_player_name', 'Arial-Bold', 28, 255, 255, 255, 'c', 'Y', 260, ''),
    ('match_results', 'pos_opponent_name', 'Arial-Bold', 28, 255, 255, 255, 'c', 'Y', 260, ''),
    ('match_results', 'off_level', 'Arial-Bold', 20, 255, 255, 255, 'c', 'Y', 0, ''),
    ('match_results', 'pos_match_outcome', 'Lato', 30, 232, 193, 90, 'c', 'N', 800, ''),
    ('match_results', 'loc_result_points', 'Lato', 22, 170, 184, 200, 'c', 'N', 0, ''),
    ('match_results', 'loc_streak', 'Lato', 22, 170, 184, 200, 'c', 'N', 0, ''),
    ('match_results', 'loc_result_total', 'Lato', 22, 170, 184, 200, 'c', 'N', 0, ''),
    ('match_results', 'loc_result_coins', 'Lato', 22, 170, 184, 200, 'c', 'N', 0, ''),
    ('match_results', 'pos_match_outcome_points', 'Arial-Bold', 34, 255, 255, 255, 'c', 'N', 0, ''),
    ('match_results', 'pos_streak_points', 'Arial-Bold', 34, 255, 255, 255, 'c', 'N', 0, ''),
    ('match_results', 'pos_total_points', 'Arial-Bold', 34, 255, 216, 106, 'c', 'N', 0, ''),
    ('match_results', 'pos_coin_total', 'Arial-Bold', 34, 255, 255, 255, 'l', 'N', 0, ''),
    ('match_results', 'pos_xp_reward', 'Arial-Bold', 28, 127, 208, 255, 'c', 'N', 0, ''),
    ('match_results', 'loc_result_rematch', 'Arial-Bold', 26, 255, 255, 255, 'c', 'Y', 180, ''),
    ('match_results', 'loc_result_replay', 'Arial-Bold', 26, 255, 255, 255, 'c', 'Y', 180, ''),
    ('match_results', 'loc_result_share', 'Arial-Bold', 26, 255, 255, 255, 'c', 'Y', 180, ''),
    ('match_results', 'loc_result_friends', 'Arial-Bold', 24, 255, 255, 255, 'c', 'Y', 180, ''),
    ('match_results', 'loc_result_chat', 'Arial-Bold', 24, 255, 255, 255, 'c', 'Y', 110, '');
