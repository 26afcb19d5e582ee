-- Texts and fonts of the gameplay tutorial: its skip panel ("gameplay", the screen its layout is
-- read under), its step overlays ("tutorial") and the achievement that finishing it counts.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_tutorial_skip_title', 'en', 'Learn to play'),
    ('loc_back', 'en', 'Hint'),
    ('loc_skip_all', 'en', 'Skip'),
    ('loc_tutorial_title', 'en', 'How to play'),
    ('loc_tutorial_text', 'en', 'Follow the hint on the table.'),
    ('loc_tutorial_text_1', 'en', 'Drag the white cue ball onto the yellow ring.'),
    ('loc_tutorial_text_2', 'en', 'Turn the cue along the white line: drag round the table, or tap on the line.'),
    ('loc_tutorial_text_3', 'en', 'Pull the power bar down and let go to pot the ball.'),
    ('loc_tutorial_text_4', 'en', 'Now pot all three balls: aim, set the spin and strike.'),
    ('loc_tutorial_congratulation_title', 'en', 'Well done!'),
    ('loc_tutorial_congratulation_text', 'en', 'You are ready to play. Tap the table to go on.'),
    ('achievement_name_0', 'en', 'First Steps'),
    ('achievement_description_0', 'en', 'Finish the gameplay tutorial');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('gameplay', 'loc_tutorial_skip_title', 'Lato', 28, 255, 255, 255, '', '', 360, ''),
    ('gameplay', 'loc_back', 'Lato', 24, 255, 255, 255, '', '', 120, ''),
    ('gameplay', 'loc_skip_all', 'Lato', 24, 255, 255, 255, '', '', 120, ''),
    ('tutorial', 'loc_tutorial_title', 'Lato', 30, 242, 193, 46, '', 'Y', 400, ''),
    ('tutorial', 'loc_tutorial_congratulation_title', 'Lato', 30, 242, 193, 46, '', 'Y', 400, ''),
    ('tutorial', 'loc_tutorial_text', 'Lato', 24, 255, 255, 255, '', '', 400, ''),
    ('tutorial', 'loc_tutorial_congratulation_text', 'Lato', 24, 255, 255, 255, '', '', 360, '');

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('achievement_name_1', 'en', 'Spin Master'),
    ('achievement_description_1', 'en', 'Finish the spin tutorial');

-- The spin tutorial's step texts (its overlays are of the screen "tutorial" too).
INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_side_tutorial_text', 'en', 'Side spin: tap the cue tab, move the red spot onto the left ring, then pull the power bar to the green mark.'),
    ('loc_backward_tutorial_text', 'en', 'Backward spin: open the spin, move the spot onto the bottom ring and strike to the green mark.'),
    ('loc_first_forward_tutorial_text', 'en', 'Forward spin: open the spin, move the spot onto the top ring and strike to the green mark.'),
    ('loc_second_forward_tutorial_text', 'en', 'Now pot the black ball: aim, set the spin and strike.');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('tutorial', 'loc_side_tutorial_text', 'Lato', 22, 255, 255, 255, '', '', 360, ''),
    ('tutorial', 'loc_backward_tutorial_text', 'Lato', 22, 255, 255, 255, '', '', 360, ''),
    ('tutorial', 'loc_first_forward_tutorial_text', 'Lato', 22, 255, 255, 255, '', '', 360, ''),
    ('tutorial', 'loc_second_forward_tutorial_text', 'Lato', 22, 255, 255, 255, '', '', 360, '');
