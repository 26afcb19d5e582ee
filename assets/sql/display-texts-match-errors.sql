-- English texts of the game server's match error codes; runs after display.sql.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('error_10300', 'en', 'This match could not be found.'),
    ('error_10301', 'en', 'It is your opponent''s turn.'),
    ('error_10302', 'en', 'This cannot be done in the match right now.'),
    ('error_10303', 'en', 'The match has moved on. It is shown again as it stands.'),
    ('error_10304', 'en', 'This shot cannot be played.'),
    ('error_10305', 'en', 'You do not own this cue.'),
    ('error_10306', 'en', 'No such player was found.'),
    ('error_10307', 'en', 'You cannot play against yourself.');
