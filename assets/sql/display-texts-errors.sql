-- English texts of the error codes the game server sends in "error"; the game shows the text
-- named "error_" followed by the code. Runs after display.sql.

INSERT INTO localised_text (text_name, language, label_text) VALUES
    -- Framing of every call.
    ('error_10100', 'en', 'The request could not be read. Please try again.'),
    ('error_10101', 'en', 'The request did not say which version of the game sent it.'),
    ('error_10102', 'en', 'This version of %app_name is too old. Please update the game.'),
    ('error_10103', 'en', 'You are not signed in. Please log in again.'),
    ('error_10104', 'en', 'This belongs to another account.'),
    ('error_10105', 'en', 'The server does not know this request.'),
    ('error_10106', 'en', 'Something went wrong on the server. Please try again later.'),
    ('error_10108', 'en', 'The server is busy. Please try again in a moment.'),

    -- Accounts.
    ('error_10200', 'en', 'User names have 3 to 20 letters, digits, dots, dashes or underscores.'),
    ('error_10201', 'en', 'This user name is taken. Please choose another one.'),
    ('error_10202', 'en', 'User names starting with "guest" are reserved. Please choose another one.'),
    ('error_10203', 'en', 'Please enter a valid e-mail address.'),
    ('error_10204', 'en', 'An account with this e-mail address exists already.'),
    ('error_10205', 'en', 'Passwords have 6 to 128 characters.'),
    ('error_10206', 'en', 'The passwords do not match.'),
    ('error_10207', 'en', 'Wrong user name, e-mail address or password.'),
    ('error_10208', 'en', 'Signing in with a social network is not available on this server.'),
    ('error_10209', 'en', 'This device has no registration for notifications.'),
    ('error_10210', 'en', 'This device is not linked to an account. Please log in.'),
    ('error_10211', 'en', 'Too many failed attempts to log in. Please try again in a few minutes.'),

    -- The social network and the store.
    ('error_10600', 'en', 'The social network did not accept the sign-in. Please log in to it again.'),
    ('error_10601', 'en', 'This social network account belongs to another player.'),
    ('error_10602', 'en', 'Your account is already linked to another social network account.'),
    ('error_10603', 'en', 'Your account is not linked to a social network.'),
    ('error_10610', 'en', 'The store could not confirm this purchase.'),
    ('error_10611', 'en', 'The purchase could not be read.'),
    ('error_10612', 'en', 'This purchase belongs to another account.'),
    ('error_10613', 'en', 'Purchases are not available on this server.');
