-- English texts of the display database "display.db", one row per text name the game asks for.
-- Runs after display.sql. "%1", "%2" ... are filled by the caller; "%app_name" and "%APP_NAME"
-- become the game's name. Other languages, and texts sent by the game server, join these rows.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('app_name', 'en', 'Quillmoor Pool'),

    -- Progress and results.
    ('msg_loading', 'en', 'Loading...'),
    ('msg_session_expired', 'en', 'Your session has expired. Please log in again.'),
    ('msg_network_reconnect_failed', 'en', 'Still no connection to the %app_name server. Please try again later.'),

    -- Texts of the server client's own failures.
    ('error_00001', 'en', 'Couldn''t get a timely response from the server'),
    ('error_00002', 'en', 'Server unavailable. Please try again later.'),
    ('error_00003', 'en', 'Authentication error'),

    -- Ages, durations and dates.
    ('time_now', 'en', 'just now'),
    ('time_minutes_ago', 'en', '%1m ago'),
    ('time_hours_ago', 'en', '%1h ago'),
    ('time_days_ago', 'en', '%1d ago'),
    ('time_weeks_ago', 'en', '%1w ago'),
    ('time_over_weeks_ago', 'en', 'over %1 weeks ago'),
    ('time_days', 'en', '%1d'),
    ('date_format', 'en', '%3 %1, %4'),
    ('month_1', 'en', 'January'),
    ('month_2', 'en', 'February'),
    ('month_3', 'en', 'March'),
    ('month_4', 'en', 'April'),
    ('month_5', 'en', 'May'),
    ('month_6', 'en', 'June'),
    ('month_7', 'en', 'July'),
    ('month_8', 'en', 'August'),
    ('month_9', 'en', 'September'),
    ('month_10', 'en', 'October'),
    ('month_11', 'en', 'November'),
    ('month_12', 'en', 'December'),

    -- Sign-in, the social network and the store.
    ('msg_login', 'en', 'Logging in...'),
    ('msg_login_failed', 'en', 'The sign-in did not work. Please try again.'),
    ('msg_login_fb', 'en', 'Connecting to the social network...'),
    ('msg_user_link_facebook', 'en', 'Linking your social network account...'),
    ('msg_user_unlink_facebook', 'en', 'Unlinking your social network account...'),
    ('msg_user_link_facebook_failed', 'en', 'Could not connect to the social network. Please try again.'),
    ('msg_purchase_google_connect_failed', 'en', 'Could not reach the Google Play store. Please try again later.'),
    ('msg_purchase_google_no_account', 'en', 'Please sign in to a Google account on this device to buy items.'),
    ('msg_purchase_amazon_connect_failed', 'en', 'Could not reach the Amazon Appstore. Please try again later.'),
    ('msg_purchase_amazon_no_account', 'en', 'Please sign in to an Amazon account on this device to buy items.'),
    ('msg_purchase_samsung_connect_failed', 'en', 'Could not reach the Samsung store. Please try again later.'),
    ('msg_purchase_samsung_no_account', 'en', 'Please sign in to a Samsung account on this device to buy items.'),
    ('msg_purchase__connect_failed', 'en', 'Could not reach the store. Please try again later.'),
    ('msg_purchase__no_account', 'en', 'Please sign in to your store account on this device to buy items.');

-- Ads: the more-games page could not be shown.
INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('msg_no_more_game', 'en', 'No more games to show right now. Please try again later.');

-- The table view.
INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_cueball_spin', 'en', 'Spin'),
    ('msg_add_xp', 'en', '+%1 XP');

-- The replay panel.
INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_autoplay', 'en', 'Auto replay'),
    ('loc_last_turn', 'en', 'Previous'),
    ('loc_next_turn', 'en', 'Next'),
    ('loc_skip_ahead', 'en', 'Skip ahead'),
    ('loc_exit_replay', 'en', 'Exit replay'),
    ('loc_fast_replay', 'en', 'Fast'),
    ('loc_normal_replay', 'en', 'Normal');

-- The message dialogs' text ("pos_text" of the waiting, success and error dialogs): light on
-- their dark panel.
INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('loading', 'pos_text', 'Lato', 26, 255, 255, 255, 'c', '', 320, ''),
    ('success', 'pos_text', 'Lato', 26, 255, 255, 255, 'c', '', 500, ''),
    ('generic_error', 'pos_text', 'Lato', 26, 255, 255, 255, 'c', '', 500, ''),
    -- The spin selector's caption over the cloth.
    ('game_pool', 'loc_cueball_spin', 'Arial-Bold', 30, 255, 255, 255, 'c', 'Y', 0, '');
