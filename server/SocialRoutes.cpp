// The sandbox social network that stands in for the real one, and the game's calls that take its
// access tokens.
//
// The network (unframed, as a social network's graph interface speaks):
// - POST graph/sandbox/login {"name"}: signs in to the profile of that name (made on first use)
//   and answers {"access_token", "id", "name"}; the desktop's social SDK calls it.
// - POST graph/sandbox/logout {"access_token"}: revokes the token.
// - POST graph/sandbox/friends {"access_token", "name", "plays"}: the token's profile and the
//   profile of that name (made on first use) become friends; {"id"} of the friend. With "plays"
//   true a friend without an account gets one of its own, named after it, as if it had signed in
//   to the game once.
// - GET graph/me?access_token=...&fields=id[,name]: {"id"[, "name"]}; 400 with "error" {"code":
//   190} for an unknown or revoked token.
// - GET graph/<id>/picture?width=W&height=H: the profile's picture (PNG).
// The game's calls (framed):
// - POST users/sign_in_facebook {"user": {"fb_access_token", "language"}}: signs in to the account
//   linked to the token's profile, making one for a new profile; the sign-in answer.
// - POST users/link_facebook {"id", "fb_access_token"}, POST users/unlink_facebook: link and unlink
//   the signed-in account; POST /users/update_fb_display_name {"fb_access_token"}: the account takes
//   its linked profile's name.
// - GET user_details: {"id", "username", "email" ("" for a guest), "has_linked_facebook"}.
// - POST friends_last_action_time {"fb_access_token"} (the token of the account's own linked
//   profile): {"u": [{"id", "n", "fb", "a", "did", "xp", "lp"}]}, the profile's friends who play:
//   their player records and the seconds since each last signed in ("lp", absent for never).
#include <json/value.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <utility>

#include "server/AccountRoutes.h"
#include "server/Crypto.h"
#include "server/Framing.h"
#include "server/ProfilePicture.h"
#include "server/Server.h"
#include "server/ServiceRoutes.h"
#include "server/ServiceStore.h"
#include "server/Store.h"

namespace server {

namespace {

constexpr const char* ACCESS_TOKEN = "access_token";
constexpr const char* FB_ACCESS_TOKEN = "fb_access_token";
constexpr const char* FIELDS = "fields";
constexpr const char* USER = "user";
constexpr const char* ID = "id";
constexpr const char* NAME = "name";
constexpr const char* USERNAME = "username";
constexpr const char* FACEBOOK_ID = "facebook_id";
constexpr const char* EMAIL = "email";
constexpr const char* HAS_LINKED_FACEBOOK = "has_linked_facebook";
constexpr const char* FRIENDS = "u";
constexpr const char* FB = "fb";
constexpr const char* LAST_ACTION = "lp";
constexpr const char* PLAYS = "plays";
constexpr const char* RESERVED_NAME_PREFIX = "guest";
constexpr size_t MAX_TOKEN = 256;

// The graph interface's own error codes.
constexpr int GRAPH_INVALID_PARAMETER = 100;
constexpr int GRAPH_INVALID_TOKEN = 190;
constexpr int GRAPH_NO_TOKEN = 2500;
constexpr int GRAPH_NO_SUCH_OBJECT = 803;

void answerGraphError(Response& res, int status, int code, const char* message) {
    Json::Value error(Json::objectValue);
    error["code"] = code;
    error["type"] = "OAuthException";
    error["message"] = message;
    Json::Value answer(Json::objectValue);
    answer["error"] = error;
    Framing::answer(res, answer, status);
}

// Profile names become account names, so they follow the same rules.
bool validProfileName(const std::string& name) {
    std::string lower;
    for (unsigned char c : name) lower += static_cast<char>(std::tolower(c));
    return validUsername(name) && lower.rfind(RESERVED_NAME_PREFIX, 0) != 0;
}

std::optional<SocialProfile> profileOf(ServiceContext& services, const std::string& token) {
    if (token.empty() || token.size() > MAX_TOKEN) return std::nullopt;
    return services.store->profileForToken(Crypto::digest(token));
}

// A new account for the profile, named after it when that name is free, linked to it, and with
// `token` a session of its own; all kept together: a link refused (another call linked the
// profile first) leaves no account behind and gives nothing.
std::optional<UserRecord> createLinkedAccount(ServiceContext& services, const SocialProfile& profile,
                                              const std::string& language, std::string* token) {
    struct LinkRefused {};
    Store& accounts = services.server.store;
    std::optional<UserRecord> user;
    try {
        services.server.database.transaction([&] {
            UserRecord created = accounts.createGuest(language);
            services.store->renameUser(created.id, profile.name);
            if (services.store->link(profile.id, created.id) != ServiceStore::LinkOutcome::LINKED) throw LinkRefused();
            user = accounts.findUser(created.id);
            if (!user) throw StoreError("the account just made is missing");
            if (token) *token = openSession(services.server, user->id);
        });
    } catch (const LinkRefused&) {
        return std::nullopt;
    }
    return user;
}

// --- the sandbox network ---

void sandboxLogin(ServiceContext& services, const Request& request, Response& res) {
    std::optional<Json::Value> body = request.jsonBody();
    const std::string name = body ? Framing::text(*body, NAME) : "";
    if (!validProfileName(name)) {
        answerGraphError(res, 400, GRAPH_INVALID_PARAMETER, "a profile name is 3 to 20 letters, digits, _ . or -");
        return;
    }
    SocialProfile profile = services.store->profileNamed(name);
    std::string token = Crypto::randomToken();
    services.store->addSocialToken(Crypto::digest(token), profile.id);
    Json::Value answer(Json::objectValue);
    answer[ACCESS_TOKEN] = token;
    answer[ID] = profile.id;
    answer[NAME] = profile.name;
    Framing::answer(res, answer);
}

void sandboxLogout(ServiceContext& services, const Request& request, Response& res) {
    std::optional<Json::Value> body = request.jsonBody();
    const std::string token = body ? Framing::text(*body, ACCESS_TOKEN) : "";
    if (!token.empty() && token.size() <= MAX_TOKEN) services.store->revokeSocialToken(Crypto::digest(token));
    Framing::answer(res, Json::Value(Json::objectValue));
}

void sandboxFriends(ServiceContext& services, const Request& request, Response& res) {
    std::optional<Json::Value> body = request.jsonBody();
    std::optional<SocialProfile> profile = profileOf(services, body ? Framing::text(*body, ACCESS_TOKEN) : "");
    if (!profile) {
        answerGraphError(res, 400, GRAPH_INVALID_TOKEN, "the access token is invalid or has been revoked");
        return;
    }
    const std::string name = Framing::text(*body, NAME);
    if (!validProfileName(name)) {
        answerGraphError(res, 400, GRAPH_INVALID_PARAMETER, "a profile name is 3 to 20 letters, digits, _ . or -");
        return;
    }
    SocialProfile other = services.store->profileNamed(name);
    if (!services.store->befriend(profile->id, other.id)) {
        answerGraphError(res, 400, GRAPH_INVALID_PARAMETER, "a profile cannot befriend itself");
        return;
    }
    if ((*body)[PLAYS].isBool() && (*body)[PLAYS].asBool() && !services.store->userForProfile(other.id)) {
        std::optional<UserRecord> created = createLinkedAccount(services, other, "en", nullptr);
        if (created) services.server.log("sandbox friend " + other.name + " plays as user " + std::to_string(created->id));
    }
    Json::Value answer(Json::objectValue);
    answer[ID] = other.id;
    Framing::answer(res, answer);
}

void me(ServiceContext& services, const Request& request, Response& res) {
    auto token = request.query.find(ACCESS_TOKEN);
    if (token == request.query.end() || token->second.empty()) {
        answerGraphError(res, 400, GRAPH_NO_TOKEN, "an active access token must be used");
        return;
    }
    std::optional<SocialProfile> profile = profileOf(services, token->second);
    if (!profile) {
        answerGraphError(res, 400, GRAPH_INVALID_TOKEN, "the access token is invalid or has been revoked");
        return;
    }
    Json::Value answer(Json::objectValue);
    answer[ID] = profile->id;
    auto fields = request.query.find(FIELDS);
    if (fields != request.query.end() && fields->second.find(NAME) != std::string::npos) answer[NAME] = profile->name;
    Framing::answer(res, answer);
}

int side(const Request& request, const char* name) {
    auto value = request.query.find(name);
    std::optional<long long> number = value == request.query.end() ? std::nullopt : Framing::parseInteger(value->second);
    return number && *number > 0 && *number <= ProfilePicture::MAX_SIDE ? static_cast<int>(*number)
                                                                        : ProfilePicture::DEFAULT_SIDE;
}

void picture(ServiceContext& services, const Request& request, Response& res) {
    if (!services.store->findProfile(request.pathId)) {
        answerGraphError(res, 404, GRAPH_NO_SUCH_OBJECT, "no such profile");
        return;
    }
    res.status = 200;
    res.contentType = "image/png";
    res.body = ProfilePicture::png(request.pathId, side(request, "width"), side(request, "height"));
}

// --- the game's calls ---

std::string gameToken(const Call& call) {
    std::string token = Framing::text(call.params[USER], FB_ACCESS_TOKEN);
    return token.empty() ? Framing::text(call.params, FB_ACCESS_TOKEN) : token;
}

void signInWithProfile(ServiceContext& services, const Call& call, Response& res) {
    std::optional<SocialProfile> profile = profileOf(services, gameToken(call));
    if (!profile) {
        Framing::answerError(res, 422, SOCIAL_TOKEN_INVALID);
        return;
    }
    Store& accounts = services.server.store;
    std::optional<long long> userId = services.store->userForProfile(profile->id);
    std::optional<UserRecord> user = userId ? accounts.findUser(*userId) : std::nullopt;
    if (user) {
        signIn(services.server, *user, res, "social network");
        return;
    }
    // A new profile gets an account of its own.
    std::string token;
    user = createLinkedAccount(services, *profile, languageOf(call.params[USER]), &token);
    if (!user) {
        Framing::answerError(res, 422, SOCIAL_ACCOUNT_TAKEN);
        return;
    }
    answerSignIn(services.server, *user, token, res, "social network");
}

void linkProfile(ServiceContext& services, const Call& call, Response& res) {
    std::optional<long long> user = Framing::authenticate(call, services.server.store, res);
    if (!user) return;
    if (Framing::integerMember(call.params, ID) != *user) {
        Framing::answerError(res, 403, WRONG_ACCOUNT);
        return;
    }
    std::optional<SocialProfile> profile = profileOf(services, Framing::text(call.params, FB_ACCESS_TOKEN));
    if (!profile) {
        Framing::answerError(res, 422, SOCIAL_TOKEN_INVALID);
        return;
    }
    switch (services.store->link(profile->id, *user)) {
        case ServiceStore::LinkOutcome::LINKED:
            break;
        case ServiceStore::LinkOutcome::PROFILE_TAKEN:
            Framing::answerError(res, 422, SOCIAL_ACCOUNT_TAKEN);
            return;
        case ServiceStore::LinkOutcome::USER_HAS_ANOTHER:
            Framing::answerError(res, 422, SOCIAL_ALREADY_LINKED);
            return;
    }
    services.server.log("user " + std::to_string(*user) + " linked a social account");
    Json::Value answer(Json::objectValue);
    answer[FACEBOOK_ID] = profile->id;
    Framing::answer(res, answer);
}

void unlinkProfile(ServiceContext& services, const Call& call, Response& res) {
    std::optional<long long> user = Framing::authenticate(call, services.server.store, res);
    if (!user) return;
    if (!services.store->unlink(*user)) {
        Framing::answerError(res, 422, SOCIAL_NOT_LINKED);
        return;
    }
    services.server.log("user " + std::to_string(*user) + " unlinked its social account");
    Framing::answer(res, Json::Value(Json::objectValue));
}

void userDetails(ServiceContext& services, const Call& call, Response& res) {
    std::optional<long long> user = Framing::authenticate(call, services.server.store, res);
    if (!user) return;
    std::optional<UserRecord> record = services.server.store.findUser(*user);
    if (!record) {
        Framing::answerError(res, 401, NOT_SIGNED_IN);
        return;
    }
    Json::Value answer(Json::objectValue);
    answer[ID] = static_cast<Json::Int64>(record->id);
    answer[USERNAME] = record->username;
    answer[EMAIL] = record->guest ? "" : record->email;
    answer[HAS_LINKED_FACEBOOK] = services.store->profileForUser(*user).has_value();
    Framing::answer(res, answer);
}

// The signed-in account and the profile of the call's token, which must be the account's own
// linked profile; nothing (answered) otherwise.
std::optional<std::pair<long long, SocialProfile>> ownLinkedProfile(ServiceContext& services, const Call& call,
                                                                     Response& res) {
    std::optional<long long> user = Framing::authenticate(call, services.server.store, res);
    if (!user) return std::nullopt;
    std::optional<SocialProfile> profile = profileOf(services, Framing::text(call.params, FB_ACCESS_TOKEN));
    if (!profile) {
        Framing::answerError(res, 422, SOCIAL_TOKEN_INVALID);
        return std::nullopt;
    }
    if (services.store->userForProfile(profile->id) != user) {
        Framing::answerError(res, 422, SOCIAL_NOT_LINKED);
        return std::nullopt;
    }
    return std::make_pair(*user, *profile);
}

void playingFriends(ServiceContext& services, const Call& call, Response& res) {
    // Only the account's own profile's friends: a token of someone else's tells this account nothing.
    std::optional<std::pair<long long, SocialProfile>> own = ownLinkedProfile(services, call, res);
    if (!own) return;
    const SocialProfile& profile = own->second;
    Json::Value friends(Json::arrayValue);
    const long long now = static_cast<long long>(std::time(nullptr));
    for (const PlayingFriend& playing : services.store->playingFriends(profile.id)) {
        Json::Value entry = services.server.playerRecord ? services.server.playerRecord(playing.userId)
                                                         : Json::Value(Json::objectValue);
        entry[ID] = static_cast<Json::Int64>(playing.userId);
        entry[FB] = playing.profileId;
        if (playing.lastSignIn > 0)
            entry[LAST_ACTION] = static_cast<Json::Int64>(std::max<long long>(0, now - playing.lastSignIn));
        friends.append(entry);
    }
    Json::Value answer(Json::objectValue);
    answer[FRIENDS] = friends;
    Framing::answer(res, answer);
}

void updateDisplayName(ServiceContext& services, const Call& call, Response& res) {
    std::optional<std::pair<long long, SocialProfile>> own = ownLinkedProfile(services, call, res);
    if (!own) return;
    const auto& [user, profile] = *own;
    if (!services.store->renameUser(user, profile.name)) {
        Framing::answerErrors(res, 422, {USERNAME_TAKEN});
        return;
    }
    Json::Value answer(Json::objectValue);
    answer[USERNAME] = profile.name;
    Framing::answer(res, answer);
}

}  // namespace

void addSocialRoutes(Router& router, const std::shared_ptr<ServiceContext>& services) {
    const int minimumApi = services->server.settings.minimumApi;
    auto plain = [services](void (*handler)(ServiceContext&, const Request&, Response&)) {
        return [services, handler](const Request& request, Response& res) { handler(*services, request, res); };
    };
    auto framed = [services, minimumApi](void (*handler)(ServiceContext&, const Call&, Response&)) {
        return Framing::framed(minimumApi, [services, handler](const Request&, const Call& call, Response& res) {
            handler(*services, call, res);
        });
    };
    std::shared_ptr<ServiceStore> profiles = services->store;
    services->server.userForSocialProfile = [profiles](const std::string& profileId) {
        return profiles->userForProfile(profileId);
    };
    services->server.socialProfileOfUser = [profiles](long long user) { return profiles->profileForUser(user); };
    router.add("POST", "/graph/sandbox/login", plain(sandboxLogin));
    router.add("POST", "/graph/sandbox/logout", plain(sandboxLogout));
    router.add("POST", "/graph/sandbox/friends", plain(sandboxFriends));
    router.add("GET", "/graph/me", plain(me));
    router.add("GET", "/graph/*/picture", plain(picture));

    router.add("POST", "/users/sign_in_facebook", framed(signInWithProfile));
    router.add("POST", "/users/link_facebook", framed(linkProfile));
    router.add("POST", "/users/unlink_facebook", framed(unlinkProfile));
    router.add("POST", "/users/update_fb_display_name", framed(updateDisplayName));
    router.add("GET", "/user_details", framed(userDetails));
    router.add("POST", "/friends_last_action_time", framed(playingFriends));
}

}  // namespace server
