-- English texts of the live matches: the queue, the time-outs and the end of a live match.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_matching_title', 'en', 'Live Match'),
    ('loc_waiting', 'en', 'Searching...'),
    ('msg_no_live_opponent', 'en', 'No opponent was found. Please try again later.'),
    ('msg_live_retrying', 'en', 'Connection problem, trying again...'),
    ('pos_opponent_forfeited', 'en', 'Your opponent has left the match'),
    ('loc_live_turn_timer', 'en', 'Your turn: %1 s');
