#pragma once

#include <array>

namespace server {

// The codes the server sends in "error". The game shows the text named "error_" followed by the
// code, so each one has an English row in the display database's seed texts.
enum ErrorCode : int {
    // Framing
    BAD_REQUEST = 10100,      // the body is not a JSON object, or the request is malformed
    API_MISSING = 10101,      // no usable "api"
    UPDATE_REQUIRED = 10102,  // "api" is older than the server accepts; the answer names the minimum in "v"
    NOT_SIGNED_IN = 10103,    // "auth_token" missing or unknown
    WRONG_ACCOUNT = 10104,    // the token belongs to another account than the path names
    UNKNOWN_PATH = 10105,     // nothing is served at this path with this method
    INTERNAL_ERROR = 10106,   // the server failed; nothing was changed by halves
    IN_MAINTENANCE = 10107,   // the server is in maintenance and serves no game calls
    SERVER_BUSY = 10108,      // too much of this work is under way; try again shortly (429, "Retry-After")

    // Accounts
    USERNAME_INVALID = 10200,
    USERNAME_TAKEN = 10201,
    USERNAME_RESERVED = 10202,
    EMAIL_INVALID = 10203,
    EMAIL_TAKEN = 10204,
    PASSWORD_INVALID = 10205,
    PASSWORD_MISMATCH = 10206,
    WRONG_LOGIN = 10207,
    SOCIAL_SIGN_IN_UNAVAILABLE = 10208,
    REGISTRATION_ID_MISSING = 10209,
    DEVICE_NOT_LINKED = 10210,
    TOO_MANY_SIGN_INS = 10211,  // the login failed too often; it must wait a little before the next attempt

    // The social network and the store
    SOCIAL_TOKEN_INVALID = 10600,        // the social network does not know the access token (or revoked it)
    SOCIAL_ACCOUNT_TAKEN = 10601,        // the social account is linked to another game account
    SOCIAL_ALREADY_LINKED = 10602,       // this game account is linked to another social account
    SOCIAL_NOT_LINKED = 10603,           // the game account has no social account
    PURCHASE_SIGNATURE_INVALID = 10610,  // the purchase record is not the store's, or was changed
    PURCHASE_RECORD_INVALID = 10611,     // the record lacks its order, product or token
    PURCHASE_OF_ANOTHER_ACCOUNT = 10612, // the order was credited to another account
    PURCHASES_UNAVAILABLE = 10613,       // the server holds no key to check the store's signatures

    // Matches
    MATCH_NOT_FOUND = 10300,      // no such match, or not one of the caller's
    NOT_YOUR_TURN = 10301,        // the other player is to move
    ACTION_NOT_ALLOWED = 10302,   // the match's state does not allow this now
    SHOT_OUT_OF_DATE = 10303,     // made against an older state of the match (a shot sent again)
    SHOT_INVALID = 10304,         // a missing, non-finite or out-of-range value, or a cue-ball spot the table cannot take
    CUE_NOT_OWNED = 10305,        // an unknown cue, or one the player does not own
    PLAYER_NOT_FOUND = 10306,     // no such player
    CANNOT_PLAY_YOURSELF = 10307,
    RANDOM_QUEUED = 10308,        // not an error: "message" of the answer that puts the caller in the random queue
    AVATAR_NOT_OWNED = 10309,     // an avatar the shop does not have, or one the player does not own

    // Chat and relationships
    BLOCKED_BY_PLAYER = 11400,     // the other player has blocked the caller: no messages, no challenges
    CHAT_MESSAGE_INVALID = 11401,  // an empty chat message, or one that is not UTF-8 text
    CHAT_MESSAGE_TOO_LONG = 11402,
    CHAT_NOT_FOUND = 11403,        // no such chat message, or not one of the caller's matches
    CHAT_TOO_FAST = 11404,         // the sender's messages of the last minute in this match are at the limit
    CHAT_FULL = 11405,             // the sender has written as many messages as one match keeps
    CHAT_NOT_OPEN = 11406,         // the match is an invitation not accepted, or one rejected

    // The bank
    ITEM_NOT_FOUND = 10700,          // no store item of that id
    ITEM_ALREADY_OWNED = 10701,
    NOT_ENOUGH_CREDITS = 10702,      // a balance is below the price
    ORDER_ALREADY_CREDITED = 10703,  // the store order was credited before
    PRODUCT_MISMATCH = 10704,        // the record is not a pack of this call, or names another product or order
    CUE_LEVEL_TOO_LOW = 10705,       // the cue needs a higher level than the player's
    NO_BOOST_LEFT = 33003,           // the boost's stock is empty; the answer holds the real counts

    // Mini games
    NO_TICKET_LEFT = 10800,  // neither a free ticket nor a bought one; the answer holds the real counts
    WHEEL_OUT_OF_STEP = 10801,  // the spin names another player or a wheel position the server does not hold

    // Knockout tournaments
    TOURNAMENT_NOT_FOUND = 10900,   // no such tournament, or not one the caller entered
    TOURNAMENT_UNAVAILABLE = 10901, // the configuration is not offered, or not open for entry
    ALREADY_IN_TOURNAMENT = 10902,  // the caller still plays in another tournament
    ROUND_NOT_READY = 10903,        // the caller's next opponent is not known yet

    // Timed events
    COMPETITION_NOT_FOUND = 11000,         // no such event
    COMPETITION_ENDED = 11001,             // the event is over and takes no entry
    COMPETITION_NOT_ENDED = 11002,         // the event runs still; its result comes after its end
    COMPETITION_VIDEO_REQUIRED = 11003,    // this entry is paid by watching a video
    COMPETITION_NOTHING_TO_CLAIM = 11004,  // claimed already, or never entered
    AD_REWARD_INVALID = 11010,             // a completed-video record the ad network did not sign
};

// Every code above, so that a test can check each one has its text.
inline constexpr std::array ALL_ERROR_CODES = {
    BAD_REQUEST,      API_MISSING,        UPDATE_REQUIRED,  NOT_SIGNED_IN,     WRONG_ACCOUNT,
    UNKNOWN_PATH,     INTERNAL_ERROR,     IN_MAINTENANCE,   SERVER_BUSY,   USERNAME_INVALID, USERNAME_TAKEN,    USERNAME_RESERVED,
    EMAIL_INVALID,    EMAIL_TAKEN,        PASSWORD_INVALID, PASSWORD_MISMATCH, WRONG_LOGIN,
    SOCIAL_SIGN_IN_UNAVAILABLE, REGISTRATION_ID_MISSING, DEVICE_NOT_LINKED, TOO_MANY_SIGN_INS,
    SOCIAL_TOKEN_INVALID, SOCIAL_ACCOUNT_TAKEN, SOCIAL_ALREADY_LINKED, SOCIAL_NOT_LINKED,
    PURCHASE_SIGNATURE_INVALID, PURCHASE_RECORD_INVALID, PURCHASE_OF_ANOTHER_ACCOUNT, PURCHASES_UNAVAILABLE,
    MATCH_NOT_FOUND, NOT_YOUR_TURN, ACTION_NOT_ALLOWED, SHOT_OUT_OF_DATE, SHOT_INVALID, CUE_NOT_OWNED,
    PLAYER_NOT_FOUND, CANNOT_PLAY_YOURSELF, RANDOM_QUEUED, AVATAR_NOT_OWNED,
    BLOCKED_BY_PLAYER, CHAT_MESSAGE_INVALID, CHAT_MESSAGE_TOO_LONG, CHAT_NOT_FOUND,
    CHAT_TOO_FAST, CHAT_FULL, CHAT_NOT_OPEN,
    ITEM_NOT_FOUND, ITEM_ALREADY_OWNED, NOT_ENOUGH_CREDITS, ORDER_ALREADY_CREDITED, PRODUCT_MISMATCH, CUE_LEVEL_TOO_LOW, NO_BOOST_LEFT,
    NO_TICKET_LEFT, WHEEL_OUT_OF_STEP,
    TOURNAMENT_NOT_FOUND, TOURNAMENT_UNAVAILABLE, ALREADY_IN_TOURNAMENT, ROUND_NOT_READY,
    COMPETITION_NOT_FOUND, COMPETITION_ENDED, COMPETITION_NOT_ENDED, COMPETITION_VIDEO_REQUIRED,
    COMPETITION_NOTHING_TO_CLAIM, AD_REWARD_INVALID,
};

}  // namespace server
