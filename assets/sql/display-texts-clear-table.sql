-- English texts and fonts of an event run: the run's table with its timer and best times, and
-- the result dialog in both its forms.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_timer_separator', 'en', ':'),
    ('pos_top_time', 'en', 'Top time'),
    ('pos_your_best_time', 'en', 'Your best'),
    ('pos_event_results', 'en', '%1 results'),
    ('loc_event_time', 'en', 'Your time'),
    ('loc_event_rank', 'en', 'Rank'),
    ('pos_personal_best', 'en', 'New personal best!'),
    ('loc_event_timeout', 'en', 'Time out'),
    ('loc_event_timeout_description', 'en', 'The last shot could not be confirmed, so this run has ended.'),
    ('loc_shots_taken', 'en', 'Shots taken'),
    ('loc_average_shot_time', 'en', 'Average shot time');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('gameplay_clear_table', 'pos_timer_min', 'LiberationSans-Bold', 34, 255, 255, 255, 'r', 'Y', 60, ''),
    ('gameplay_clear_table', 'pos_timer_sec', 'LiberationSans-Bold', 34, 255, 255, 255, 'c', 'Y', 50, ''),
    ('gameplay_clear_table', 'pos_timer_mil', 'LiberationSans-Bold', 34, 255, 255, 255, 'c', 'Y', 70, ''),
    ('gameplay_clear_table', 'loc_timer_separator', 'LiberationSans-Bold', 34, 232, 193, 90, 'c', 'N', 20, ''),
    ('gameplay_clear_table', 'loc_timer_separator_1', 'LiberationSans-Bold', 34, 232, 193, 90, 'c', 'N', 20, ''),
    ('gameplay_clear_table', 'loc_timer_separator_2', 'LiberationSans-Bold', 34, 232, 193, 90, 'c', 'N', 20, ''),
    ('gameplay_clear_table', 'pos_top_time', 'Lato', 20, 232, 193, 90, 'c', 'N', 220, ''),
    ('gameplay_clear_table', 'pos_your_best_time', 'Lato', 20, 232, 193, 90, 'c', 'N', 220, ''),
    ('gameplay_clear_table', 'pos_top_timer', 'LiberationSans-Bold', 28, 255, 255, 255, 'c', 'Y', 220, ''),
    ('gameplay_clear_table', 'pos_your_best_timer', 'LiberationSans-Bold', 28, 255, 255, 255, 'c', 'Y', 220, ''),
    ('events_result', 'pos_event_results', 'LiberationSans-Bold', 38, 232, 193, 90, 'c', 'Y', 640, ''),
    ('events_result', 'loc_event_time', 'Lato', 24, 200, 210, 225, 'c', 'N', 240, ''),
    ('events_result', 'loc_event_rank', 'Lato', 24, 200, 210, 225, 'c', 'N', 240, ''),
    ('events_result', 'pos_event_time_value', 'LiberationSans-Bold', 38, 255, 255, 255, 'c', 'Y', 260, ''),
    ('events_result', 'pos_event_rank_value', 'LiberationSans-Bold', 38, 242, 211, 90, 'c', 'Y', 200, ''),
    ('events_result', 'pos_personal_best', 'LiberationSans-Bold', 26, 255, 255, 255, 'c', 'Y', 320, ''),
    ('events_result', 'loc_event_timeout', 'LiberationSans-Bold', 34, 255, 230, 230, 'c', 'Y', 500, ''),
    ('events_result', 'loc_event_timeout_description', 'Lato', 22, 200, 210, 225, 'c', 'N', 600, ''),
    ('events_clear_table_result', 'loc_shots_taken', 'Lato', 24, 200, 210, 225, 'r', 'N', 300, ''),
    ('events_clear_table_result', 'loc_balls_potted', 'Lato', 24, 200, 210, 225, 'r', 'N', 300, ''),
    ('events_clear_table_result', 'loc_accuracy', 'Lato', 24, 200, 210, 225, 'r', 'N', 300, ''),
    ('events_clear_table_result', 'loc_average_shot_time', 'Lato', 24, 200, 210, 225, 'r', 'N', 300, ''),
    ('events_clear_table_result', 'pos_shots_taken', 'LiberationSans-Bold', 26, 255, 255, 255, 'l', 'N', 260, ''),
    ('events_clear_table_result', 'pos_balls_potted', 'LiberationSans-Bold', 26, 255, 255, 255, 'l', 'N', 260, ''),
    ('events_clear_table_result', 'pos_accuracy', 'LiberationSans-Bold', 26, 255, 255, 255, 'l', 'N', 260, ''),
    ('events_clear_table_result', 'pos_average_shot_time', 'LiberationSans-Bold', 26, 255, 255, 255, 'l', 'N', 260, '');
