-- Texts and fonts of the entry screen "first_screen": its four layers, the placeholders of its
-- fields and the dialogs of signing in.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    ('loc_first_screen_sign_in', 'en', 'Enter your e-mail to log in or sign up'),
    ('loc_invalid_email', 'en', 'Please enter a valid e-mail address'),
    ('loc_first_screen_or', 'en', 'or'),
    ('loc_play_as_guest', 'en', 'PLAY AS GUEST'),
    ('loc_log_in_title', 'en', 'Log in'),
    ('loc_invalid_password', 'en', 'Please check your password (at least 6 characters)'),
    ('loc_forgot_password_link', 'en', 'FORGOT YOUR PASSWORD?'),
    ('loc_sign_up_title', 'en', 'Create your account'),
    ('loc_username_exists', 'en', 'This user name is taken or not allowed'),
    ('loc_password_too_short', 'en', 'The password needs at least 6 characters'),
    ('loc_forgot_password', 'en', 'We will e-mail you a password reset'),
    ('loc_email', 'en', 'E-mail'),
    ('loc_password', 'en', 'Password'),
    ('loc_username', 'en', 'User name'),
    ('msg_login_email_check', 'en', 'Checking your e-mail...'),
    ('msg_login_guest', 'en', 'Creating your guest account...'),
    ('msg_login_create', 'en', 'Creating your account...'),
    ('msg_user_password_reset', 'en', 'Sending the password reset...'),
    ('msg_user_password_reset_sent', 'en', 'We have sent you an e-mail to reset your password.');

-- System font (''), for every language (''); the field texts take the font of their field.
INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, font_blue,
                  font_alignment, shadow, max_width, language) VALUES
    ('first_screen', 'loc_first_screen_sign_in', '', 32, 255, 255, 255, 'c', '', 560, ''),
    ('first_screen', 'loc_log_in_title', '', 34, 255, 255, 255, 'c', '', 700, ''),
    ('first_screen', 'loc_sign_up_title', '', 34, 255, 255, 255, 'c', '', 700, ''),
    ('first_screen', 'loc_forgot_password', '', 30, 255, 255, 255, 'c', '', 560, ''),
    ('first_screen', 'loc_first_screen_or', '', 26, 200, 210, 225, 'c', '', 0, ''),
    ('first_screen', 'loc_play_as_guest', '', 30, 255, 255, 255, 'c', '', 580, ''),
    ('first_screen', 'loc_forgot_password_link', '', 28, 255, 255, 255, 'c', '', 580, ''),
    ('first_screen', 'loc_invalid_email', '', 24, 255, 120, 110, 'c', '', 700, ''),
    ('first_screen', 'loc_invalid_password', '', 24, 255, 120, 110, 'c', '', 700, ''),
    ('first_screen', 'loc_username_exists', '', 24, 255, 120, 110, 'c', '', 700, ''),
    ('first_screen', 'loc_username', '', 22, 200, 210, 225, 'l', '', 600, ''),
    ('first_screen', 'loc_password_too_short', '', 24, 255, 120, 110, 'c', '', 700, ''),
    ('first_screen', 'txt_submit_textfield', '', 28, 0, 0, 0, 'l', '', 0, ''),
    ('first_screen', 'txt_textfield', '', 28, 0, 0, 0, 'l', '', 0, '');
