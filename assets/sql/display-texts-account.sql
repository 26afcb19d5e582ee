-- Texts and fonts of the account settings ("settings_account"): the title, the panels, the
-- buttons' words, the password errors, the social-network labels, and the dialogs of saving and
-- of the social-network link. The fields' placeholders are the entry screen's but the repetition.
-- The two password errors have texts of their own beside their shared unnumbered one.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_account_settings', 'en', 'Account settings'),
    ('loc_account_details', 'en', 'User name and e-mail'),
    ('loc_change_password', 'en', 'New password'),
    ('loc_repeat_password', 'en', 'Repeat the password'),
    ('loc_save', 'en', 'SAVE'),
    ('loc_cancel', 'en', 'CANCEL'),
    ('loc_password_error', 'en', 'Please check the password'),
    ('loc_password_error_1', 'en', 'The two passwords differ'),
    ('loc_password_error_2', 'en', 'The password needs at least 6 characters'),
    ('loc_change_avatar', 'en', 'CHANGE AVATAR'),
    ('loc_facebook_connect', 'en', 'LINK SOCIAL NETWORK'),
    ('loc_facebook_logout', 'en', 'UNLINK SOCIAL NETWORK'),
    ('loc_facebook_friends_playing', 'en', 'Friends playing: %1'),
    ('msg_user_update_details', 'en', 'Saving your details...'),
    ('msg_user_update_password', 'en', 'Saving your new password...'),
    ('msg_user_unlink_fb', 'en', 'Unlinking your social network account...'),
    ('msg_user_fetch_details', 'en', 'Loading your account...'),
    ('msg_user_details_updated', 'en', 'Your details have been saved.'),
    ('msg_user_password_updated', 'en', 'Your password has been changed.');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('settings_account', 'loc_account_settings', 'Lato', 40, 255, 255, 255, 'c', 'Y', 700, ''),
    ('settings_account', 'loc_account_details', 'Lato', 28, 242, 193, 46, 'c', '', 700, ''),
    ('settings_account', 'loc_change_password', 'Lato', 28, 242, 193, 46, 'c', '', 700, ''),
    ('settings_account', 'loc_save', 'Lato', 24, 255, 255, 255, 'c', '', 160, ''),
    ('settings_account', 'loc_cancel', 'Lato', 24, 255, 255, 255, 'c', '', 160, ''),
    ('settings_account', 'loc_password_error_1', 'Lato', 22, 255, 120, 110, 'c', '', 480, ''),
    ('settings_account', 'loc_password_error_2', 'Lato', 22, 255, 120, 110, 'c', '', 480, ''),
    ('settings_account', 'loc_change_avatar', 'Lato', 22, 255, 255, 255, 'c', '', 230, ''),
    ('settings_account', 'loc_facebook_connect', 'Lato', 22, 255, 255, 255, 'c', '', 300, ''),
    ('settings_account', 'loc_facebook_logout', 'Lato', 22, 255, 255, 255, 'c', '', 300, ''),
    ('settings_account', 'loc_facebook_friends_playing', 'Lato', 24, 255, 255, 255, 'c', '', 360, ''),
    ('settings_account', 'pos_player_name', 'Lato', 30, 255, 255, 255, 'c', 'Y', 360, ''),
    ('settings_account', 'txt_short_textfield', 'Lato', 26, 0, 0, 0, 'l', '', 0, '');
