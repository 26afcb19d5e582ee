-- English names and descriptions of the achievements the local game server counts ("%1" is the
-- next tier's target) and of its daily achievement ("%1" is the day's version).

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('achievement_name_2', 'en', 'Winner'),
    ('achievement_description_2', 'en', 'Win %1 matches'),
    ('achievement_name_3', 'en', 'Sharpshooter'),
    ('achievement_description_3', 'en', 'Pot %1 balls'),
    ('achievement_name_4', 'en', 'Regular'),
    ('achievement_description_4', 'en', 'Finish %1 matches'),
    ('daily_achievement_name_1', 'en', 'Daily Challenge'),
    ('daily_achievement_description_1', 'en', 'Win a match before the day ends');
