-- English texts of the game server's bank error codes; runs after display.sql.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('error_10700', 'en', 'This item is not on sale.'),
    ('error_10701', 'en', 'You already own this item.'),
    ('error_10702', 'en', 'You do not have enough to buy this.'),
    ('error_10703', 'en', 'This purchase has already been credited.'),
    ('error_10704', 'en', 'This purchase cannot be credited here.'),
    ('error_10705', 'en', 'Reach this cue''s level to buy it.'),
    ('error_33003', 'en', 'You have no boosts of this kind left.');
