-- Texts and fonts of the replay view and the tables that wait for the opponent.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_replay_title', 'en', 'REPLAY'),
    ('msg_replay_unavailable', 'en', 'This replay cannot be shown right now.'),
    ('msg_match_unavailable', 'en', 'This match cannot be shown right now.');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('gameplay', 'loc_replay_title', 'Lato', 30, 255, 214, 90, '', 'Y', 0, '');
