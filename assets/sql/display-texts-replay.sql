-- Texts and fonts of the replay view and the tables that wait for the opponent.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_replay_title', 'en', 'REPLAY'),
    ('msg_replay_unavailable', 'en', 'This replay cannot be shown right now.'),
    ('msg_match_unavailable', 'en', 'This match cannot be shown right now.');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('gameplay', 'loc_replay_title', 'Lato', 30, 255, 214, 90, '', 'Y', 0, '');

-- The replay panel's captions (the panel takes the fonts that serve every screen): light on its
-- dark strip and on its buttons.
INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('', 'loc_autoplay', 'Lato', 22, 255, 255, 255, '', 'Y', 130, ''),
    ('', 'loc_last_turn', 'Lato', 22, 255, 255, 255, '', 'Y', 110, ''),
    ('', 'loc_next_turn', 'Lato', 22, 255, 255, 255, '', 'Y', 80, ''),
    ('', 'loc_skip_ahead', 'Arial-Bold', 24, 255, 255, 255, 'c', 'Y', 170, ''),
    ('', 'loc_exit_replay', 'Arial-Bold', 24, 255, 255, 255, 'c', 'Y', 170, ''),
    ('', 'loc_fast_replay', 'Arial-Bold', 24, 255, 255, 255, 'c', 'Y', 130, ''),
    ('', 'loc_normal_replay', 'Arial-Bold', 24, 255, 255, 255, 'c', 'Y', 130, '');
