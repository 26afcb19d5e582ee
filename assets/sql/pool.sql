-- Seed copy of the main database "pool.db". Each subsystem adds the tables it owns here.

-- Configuration store: one named setting per row.
CREATE TABLE config (
    name TEXT PRIMARY KEY,
    value TEXT
);
