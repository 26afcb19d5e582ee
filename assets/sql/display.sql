-- Seed copy of the display database "display.db": localised texts and font settings.
-- The texts themselves are seeded separately; the tables start empty.

-- One row per text and language; language '' marks a language-neutral row.
CREATE TABLE localised_text (
    text_name TEXT,
    language TEXT,
    label_text TEXT
);

-- Font settings of the texts of a screen; screen_name '' serves every screen.
CREATE TABLE font (
    screen_name TEXT,
    text_name TEXT,
    font_name TEXT,
    font_size INTEGER,
    font_red INTEGER,
    font_green INTEGER,
    font_blue INTEGER,
    font_alignment TEXT,
    shadow TEXT,
    max_width INTEGER,
    language TEXT
);

-- Replacement fonts per language for language-neutral font rows.
CREATE TABLE font_override (
    original_font_name TEXT,
    original_font_size INTEGER,
    language TEXT,
    font_name TEXT,
    font_size INTEGER
);
