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

-- The signed-in user's matches as last known (the balls are in "ball"). The column order is the
-- order a full select returns.
CREATE TABLE match (
    id INTEGER PRIMARY KEY,
    user_id INTEGER,
    last_move_num INTEGER,
    opponent_last_turn_first_move_num INTEGER,
    opponent_last_turn_final_move_num INTEGER,
    current_user_id INTEGER,
    current_user_group INTEGER,
    opponent_id INTEGER,
    opponent_group INTEGER,
    winning_user_id INTEGER,
    state INTEGER,
    read_chat_count INTEGER,
    seconds_since_last_update INTEGER,
    updated_at INTEGER,
    should_update_from_server INTEGER,
    should_show_replay INTEGER,
    has_shown_replay INTEGER,
    final_move_foul_type INTEGER,
    ball_group_changed_move_num INTEGER,
    can_receive_friend_credits INTEGER,
    has_shown_flipping INTEGER,
    guideline_type INTEGER,
    match_outcome_type INTEGER,
    match_outcome_point INTEGER,
    streak_amount INTEGER,
    streak_point INTEGER,
    match_outcome_xp INTEGER,
    streak_xp INTEGER,
    credit_reward INTEGER,
    friend_credit_reward INTEGER,
    user_pocketed_balls TEXT,
    opponent_pocketed_balls TEXT
);

-- Players met so far, kept across runs (experience and statistics come from the server).
CREATE TABLE player (
    id INTEGER PRIMARY KEY,
    name TEXT,
    facebook_id TEXT,
    avatar_id INTEGER,
    division_id INTEGER,
    last_update INTEGER
);

-- Shots sent but not yet confirmed by a list answer, re-sent in table order by each refresh.
-- The doubles are kept as their fixed-point texts.
CREATE TABLE update_match (
    match_id INTEGER,
    cue_id INTEGER,
    force_x TEXT,
    force_y TEXT,
    cue_angle TEXT,
    spin_radius TEXT,
    spin_angle TEXT,
    cue_x TEXT,
    cue_y TEXT,
    guideline_type INTEGER
);

-- House ads: one row per picture name, kept from the server's configuration.
CREATE TABLE qm_ad (
    image TEXT PRIMARY KEY,
    app_id TEXT,
    size INTEGER
);

-- The cue catalogue, kept from the server's configuration: one row per cue; cost and the special
-- attributes as JSON array text, the flags as 0 or 1.
CREATE TABLE cue (
    id INTEGER PRIMARY KEY,
    item_id INTEGER,
    cue_type INTEGER,
    min_level INTEGER,
    force INTEGER,
    aim_length INTEGER,
    spin INTEGER,
    cost TEXT,
    is_available INTEGER,
    is_favourite INTEGER,
    special_attr_types TEXT,
    special_attr_values TEXT
);

-- Achievements of the signed-in player: the server's definitions with the player's progress and
-- claimed tiers; has_shown 1 once a claimable tier was seen on the achievements screen.
CREATE TABLE achievement (
    id INTEGER PRIMARY KEY,
    base_tier INTEGER,
    base_credits INTEGER,
    base_xp INTEGER,
    tiers INTEGER,
    achievement_category INTEGER,
    value INTEGER,
    version INTEGER,
    progress INTEGER,
    claimed_tier INTEGER,
    has_shown INTEGER
);
