-- English texts of start-up, the foreground refresh and the connection screens; runs after
-- display.sql.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('msg_loading_game_config', 'en', 'Loading the game...'),
    ('msg_login_fb_expired', 'en', 'Your social network session has expired. Please log in again.'),
    ('msg_network_reconnect', 'en', 'Looking for a connection...'),
    -- The server-down screen's wait asks for this name, spelt as it is.
    ('msg_network_recnonect_server', 'en', 'Checking whether the %app_name server is back...'),
    ('msg_network_reconnect_server', 'en', 'Connecting to the %app_name server...'),
    ('msg_network_reconnect_succeeded', 'en', 'The %app_name server is back. Welcome!'),

    ('loc_disconnected_title', 'en', 'No connection'),
    ('loc_disconnected_message', 'en', 'Your device is offline. Connect it to the internet and try again.'),
    ('loc_disconnected_button', 'en', 'Reconnect'),
    ('loc_server_down_title', 'en', 'Down for maintenance'),
    ('loc_server_down_message', 'en', 'The %app_name server is being serviced. Please try again soon.'),
    ('loc_server_down_button', 'en', 'Reconnect'),
    ('loc_server_unreachable_title', 'en', 'Server not answering'),
    ('loc_server_unreachable_message', 'en', 'The %app_name server cannot be reached right now.'),
    ('loc_server_unreachable_button', 'en', 'Reconnect'),
    ('loc_update_required_title', 'en', 'Update required'),
    ('loc_update_required_message', 'en', 'This version of %app_name is too old. Please update the game to play on.'),
    ('loc_update_required_button', 'en', 'Update'),

    ('error_10107', 'en', 'The %app_name server is down for maintenance. Please try again soon.');

-- The connection screens' texts: light on their dark panels, the message wrapped inside them.
INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue, font_alignment,
                  shadow, max_width, language) VALUES
    ('disconnected', 'loc_disconnected_title', 'Arial-Bold', 40, 248, 242, 226, '', 'Y', 680, ''),
    ('disconnected', 'loc_disconnected_message', 'Arial', 26, 220, 228, 236, '', 'N', 640, ''),
    ('disconnected', 'loc_disconnected_button', 'Arial-Bold', 30, 255, 255, 255, '', 'Y', 200, ''),
    ('server_down', 'loc_server_down_title', 'Arial-Bold', 40, 248, 242, 226, '', 'Y', 680, ''),
    ('server_down', 'loc_server_down_message', 'Arial', 26, 220, 228, 236, '', 'N', 640, ''),
    ('server_down', 'loc_server_down_button', 'Arial-Bold', 30, 255, 255, 255, '', 'Y', 200, ''),
    ('server_unreachable', 'loc_server_unreachable_title', 'Arial-Bold', 40, 248, 242, 226, '', 'Y', 680, ''),
    ('server_unreachable', 'loc_server_unreachable_message', 'Arial', 26, 220, 228, 236, '', 'N', 640, ''),
    ('server_unreachable', 'loc_server_unreachable_button', 'Arial-Bold', 30, 255, 255, 255, '', 'Y', 200, ''),
    ('update', 'loc_update_required_title', 'Arial-Bold', 40, 248, 242, 226, '', 'Y', 680, ''),
    ('update', 'loc_update_required_message', 'Arial', 26, 220, 228, 236, '', 'N', 640, ''),
    ('update', 'loc_update_required_button', 'Arial-Bold', 30, 255, 255, 255, '', 'Y', 200, '');
