-- English texts and fonts of the settings menu, the general settings, the language list, the
-- tutorial list, the credits and the coming-soon popup. The languages' own names are neutral rows:
-- each is written in its own language whatever the current one.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_general_settings', 'en', 'General Settings'),
    ('loc_more_games', 'en', 'More Games'),
    ('loc_tutorial', 'en', 'Tutorials'),
    ('loc_help', 'en', 'Help'),

    -- General settings.
    ('loc_music_setting', 'en', 'Music'),
    ('loc_sound_setting', 'en', 'Sound effects'),
    ('loc_reset_hints', 'en', 'Show all hints again'),
    ('loc_blocked_players', 'en', 'Blocked players'),
    ('loc_setting_language', 'en', 'Language'),
    ('loc_push_title', 'en', 'Notifications'),
    ('loc_match_push', 'en', 'Your turn in a match'),
    ('loc_live_push', 'en', 'Live matches'),
    ('loc_chat_push', 'en', 'Chat messages'),
    ('loc_push_sound', 'en', 'Notification sound'),
    ('loc_services_title', 'en', 'Notifications'),
    ('loc_services_text', 'en', 'Update the device''s services to be told when it is your turn.'),
    ('loc_update_services', 'en', 'Update services'),

    -- Language list.
    ('loc_language', 'en', 'Language'),
    ('language_en', '', 'English'),
    ('language_de', '', 'Deutsch'),
    ('language_es', '', 'Español'),
    ('language_fr', '', 'Français'),
    ('language_ru', '', 'Русский'),
    ('language_ja', '', '日本語'),

    -- Tutorial list.
    ('loc_tutorial_list_title', 'en', 'Tutorials'),
    ('loc_tutorial_general', 'en', 'How to play'),
    ('loc_tutorial_spin', 'en', 'Spin'),
    ('loc_tutorial_practice', 'en', 'Practice'),

    -- Credits and coming soon.
    ('loc_credits_title', 'en', 'Credits'),
    ('loc_credits', 'en', 'Quillmoor Pool

Game design and programming
The Quillmoor team

Tables, pictures and sounds
drawn by the game''s own tools

Fonts: DejaVu, Liberation and Noto CJK'),
    ('loc_coming_soon_title', 'en', 'Coming soon'),
    ('loc_coming_soon_text', 'en', 'This tournament opens soon. Check back later!');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue, font_alignment,
                  shadow, max_width, language) VALUES
    ('settings', 'loc_general_settings', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('settings', 'loc_account_settings', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('settings', 'loc_fan', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('settings', 'loc_more_games', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('settings', 'loc_tutorial', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('settings', 'loc_help', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('settings', 'loc_credits_title', 'Lato', 28, 255, 255, 255, 'c', 'Y', 230, ''),
    ('settings_general', 'loc_general_settings', 'LiberationSans-Bold', 48, 232, 193, 90, 'c', 'Y', 800, ''),
    ('settings_general', 'loc_music_setting', 'Lato', 30, 255, 255, 255, 'l', 'N', 300, ''),
    ('settings_general', 'loc_sound_setting', 'Lato', 30, 255, 255, 255, 'l', 'N', 300, ''),
    ('settings_general', 'loc_reset_hints', 'Lato', 28, 255, 255, 255, 'c', 'Y', 400, ''),
    ('settings_general', 'loc_blocked_players', 'Lato', 28, 255, 255, 255, 'c', 'Y', 400, ''),
    ('settings_general', 'loc_setting_language', 'Lato', 30, 255, 255, 255, 'l', 'N', 280, ''),
    ('settings_general', 'loc_push_title', 'LiberationSans-Bold', 32, 232, 193, 90, 'c', 'Y', 520, ''),
    ('settings_general', 'loc_match_push', 'Lato', 28, 255, 255, 255, 'l', 'N', 380, ''),
    ('settings_general', 'loc_live_push', 'Lato', 28, 255, 255, 255, 'l', 'N', 380, ''),
    ('settings_general', 'loc_chat_push', 'Lato', 28, 255, 255, 255, 'l', 'N', 380, ''),
    ('settings_general', 'loc_push_sound', 'Lato', 28, 255, 255, 255, 'l', 'N', 380, ''),
    ('settings_general', 'loc_services_title', 'LiberationSans-Bold', 32, 232, 193, 90, 'c', 'Y', 520, ''),
    ('settings_general', 'loc_services_text', 'Lato', 26, 255, 255, 255, 'c', 'N', 520, ''),
    ('settings_general', 'loc_update_services', 'Lato', 28, 255, 255, 255, 'c', 'Y', 400, ''),
    ('language', 'loc_language', 'LiberationSans-Bold', 48, 232, 193, 90, 'c', 'Y', 800, ''),
    ('language', 'pos_language', 'Lato', 32, 255, 255, 255, 'l', 'Y', 300, ''),
    ('tutorial_list', 'loc_tutorial_list_title', 'LiberationSans-Bold', 48, 232, 193, 90, 'c', 'Y', 800, ''),
    ('tutorial_list', 'loc_tutorial_general', 'Lato', 30, 255, 255, 255, 'c', 'Y', 260, ''),
    ('tutorial_list', 'loc_tutorial_spin', 'Lato', 30, 255, 255, 255, 'c', 'Y', 260, ''),
    ('tutorial_list', 'loc_tutorial_practice', 'Lato', 30, 255, 255, 255, 'c', 'Y', 260, ''),
    ('credits', 'loc_credits_title', 'LiberationSans-Bold', 48, 232, 193, 90, 'c', 'Y', 800, ''),
    ('credits', 'loc_credits', 'Lato', 28, 255, 255, 255, 'c', 'N', 900, ''),
    ('coming_soon_popup', 'loc_coming_soon_title', 'LiberationSans-Bold', 40, 232, 193, 90, 'c', 'Y', 540, ''),
    ('coming_soon_popup', 'loc_coming_soon_text', 'Lato', 28, 255, 255, 255, 'c', 'N', 540, '');
