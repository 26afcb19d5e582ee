-- English texts and fonts of an event's entry by video: the paid entry offered when no video can
-- be shown, and the server's word on a video it could not verify.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_ad_failed_title', 'en', 'No video right now'),
    ('loc_ad_failed_detail', 'en', 'Enter this event for coins instead?'),
    ('loc_ad_failed_buy', 'en', 'Enter'),
    ('loc_ad_failed_close', 'en', 'Not now'),
    -- The font of the price; its text is the price itself.
    ('loc_cost', 'en', '%1'),
    ('error_11010', 'en', 'This video could not be verified.');

INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('events_ad_failed', 'loc_ad_failed_title', 'LiberationSans-Bold', 36, 232, 193, 90, 'c', 'Y', 560, ''),
    ('events_ad_failed', 'loc_ad_failed_detail', 'Lato', 26, 255, 255, 255, 'c', 'N', 540, ''),
    ('events_ad_failed', 'loc_cost', 'LiberationSans-Bold', 40, 255, 255, 255, 'r', 'Y', 200, ''),
    ('events_ad_failed', 'loc_ad_failed_buy', 'LiberationSans-Bold', 28, 255, 255, 255, 'c', 'Y', 200, ''),
    ('events_ad_failed', 'loc_ad_failed_close', 'LiberationSans-Bold', 26, 255, 255, 255, 'c', 'Y', 180, '');
