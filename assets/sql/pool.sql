-- Seed copy of the main database "pool.db". Each subsystem adds the tables it owns here.

-- Configuration store: one named setting per row.
CREATE TABLE config (
    name TEXT PRIMARY KEY,
    value TEXT
);

-- Game configuration: the server's named numbers, one row per configuration type and name.
CREATE TABLE game_config (
    game_type TEXT NOT NULL,
    name TEXT NOT NULL,
    value TEXT,
    PRIMARY KEY (game_type, name)
);

-- Balls of the stored matches: where each ball stood after the last shot.
CREATE TABLE ball (
    id INTEGER PRIMARY KEY,
    ball_num INTEGER,
    match_id INTEGER,
    x REAL,
    y REAL
);
