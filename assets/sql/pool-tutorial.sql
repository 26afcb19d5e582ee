-- The achievement that finishing the gameplay tutorial counts, known from the installation on so
-- that a new player's first sign-in finds it to do. Version 0: the server's definition, sent with
-- the first achievements answer, replaces it.
INSERT INTO achievement (id, base_tier, base_credits, base_xp, tiers, achievement_category, value, version,
                         progress, claimed_tier, has_shown)
VALUES (0, 0, 100, 20, 1, 4, 0, 0, 0, 0, 0);

-- The spin tutorial's achievement, likewise, so that finishing it is told to the server from the
-- first run on.
INSERT INTO achievement (id, base_tier, base_credits, base_xp, tiers, achievement_category, value, version,
                         progress, claimed_tier, has_shown)
VALUES (1, 0, 100, 20, 1, 4, 0, 0, 0, 0, 0);
