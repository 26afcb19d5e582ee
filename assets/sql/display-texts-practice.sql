-- Texts and fonts of the practice table ("gameplay_practice") and of its entry on the tutorial
-- list.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_practice_mode', 'en', 'Practice'),
    ('loc_new_rack', 'en', 'NEW RACK'),
    ('loc_practice', 'en', 'PRACTICE');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('gameplay_practice', 'loc_practice_mode', 'Lato', 36, 255, 255, 255, 'c', 'Y', 500, ''),
    ('gameplay_practice', 'loc_new_rack', 'Lato', 24, 255, 255, 255, 'c', '', 170, ''),
    ('tutorial_list', 'loc_practice', 'Lato', 26, 255, 255, 255, 'c', '', 200, '');
