// Player calls. All but the avatar pictures need a session.
//
// GET player_details {"ids": "12,15"}: {"u": [{"id", "n", "fb", "a", "did", "xp"}], "cid", "rv"}
//   ("rv": the random values the caller's cue rewards draw from, in order; ids nobody has are left
//   out).
// GET player_stats {"id"}: {"w", "l", "f", "mv", "b", "p", "td", "tp", "xp", "a"}.
// GET recent_opponents: {"u", "cid", "rv"}: the people of the caller's latest matches (at most 6),
//   latest first, each with "sslp", the seconds since that match last changed.
// POST update_user_relationship {"other_user_id", "relationship_type": 1 favourite, 0 none}: {}.
// PUT users/<id> {"username", "email", "password", "equipped_cue_id", "avatar_id", "use_fb_avatar"}:
//   {} (each member optional); only the account's own session (403 otherwise), checked as at
//   sign-up (422 with the codes); "use_fb_avatar" true chooses the social picture (avatar 0), else
//   "avatar_id" one of the shop's avatars the player owns.
// GET avatars/<n>: the server's avatar picture n (1 to 1000), a PNG.
#include "server/PlayerRoutes.h"

#include <zlib.h>

#include <sstream>
#include <vector>

#include "server/AccountRoutes.h"
#include "server/Crypto.h"
#include "server/Framing.h"
#include "server/MatchService.h"
#include "server/Server.h"

namespace server {

namespace {

constexpr const char* IDS = "ids";
constexpr const char* ID = "id";
constexpr const char* OTHER_USER_ID = "other_user_id";
constexpr const char* RELATIONSHIP_TYPE = "relationship_type";
constexpr const char* USERNAME = "username";
constexpr const char* EMAIL = "email";
constexpr const char* LANGUAGE = "language";
constexpr const char* PASSWORD = "password";
constexpr const char* EQUIPPED_CUE_ID = "equipped_cue_id";
constexpr const char* AVATAR_ID = "avatar_id";
constexpr const char* USE_FB_AVATAR = "use_fb_avatar";
constexpr int AVATAR_COUNT = 1000;
constexpr int AVATAR_SIZE = 64;

void answerWith(Response& res, const ServiceAnswer& answer) {
    if (answer.status == 200)
        Framing::answer(res, answer.body);
    else
        Framing::answerError(res, answer.status, static_cast<ErrorCode>(answer.error));
}

// "ids" as the client sends it: a comma-separated list in a query, or an array in a body.
std::vector<long long> idList(const Json::Value& value) {
    std::vector<long long> ids;
    auto add = [&ids](const std::string& text) {
        if (std::optional<long long> id = Framing::parseInteger(text)) ids.push_back(*id);
    };
    if (value.isArray()) {
        for (const Json::Value& item : value) {
            if (std::optional<long long> id = Framing::integer(item)) ids.push_back(*id);
        }
    } else if (value.isString()) {
        std::stringstream in(value.asString());
        std::string item;
        while (std::getline(in, item, ',')) add(item);
    }
    return ids;
}

void appendChunk(std::string& png, const char* type, const std::string& data) {
    const unsigned length = static_cast<unsigned>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((length >> shift) & 0xff));
    std::string body = std::string(type, 4) + data;
    png += body;
    const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((crc >> shift) & 0xff));
}

// A plain picture of its own for each avatar number: a disc in a colour of the number on a
// light ground.
std::string avatarPng(int number) {
    const unsigned char r = static_cast<unsigned char>(60 + (number * 97) % 180);
    const unsigned char g = static_cast<unsigned char>(60 + (number * 57) % 180);
    const unsigned char b = static_cast<unsigned char>(60 + (number * 31) % 180);
    std::string raw;
    for (int y = 0; y < AVATAR_SIZE; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < AVATAR_SIZE; ++x) {
            const int dx = x - AVATAR_SIZE / 2, dy = y - AVATAR_SIZE / 2;
            const bool inside = dx * dx + dy * dy < (AVATAR_SIZE / 2 - 4) * (AVATAR_SIZE / 2 - 4);
            raw.push_back(static_cast<char>(inside ? r : 235));
            raw.push_back(static_cast<char>(inside ? g : 235));
            raw.push_back(static_cast<char>(inside ? b : 235));
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(size);
    std::string header;
    for (unsigned value : {static_cast<unsigned>(AVATAR_SIZE), static_cast<unsigned>(AVATAR_SIZE)})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<char>((value >> shift) & 0xff));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

void updateAccount(ServerContext& context, MatchService& service, long long user, const Call& call, Response& res) {
    const Json::Value& p = call.params;
    std::optional<std::string> username, email, hash;
    std::vector<ErrorCode> problems;
    std::optional<UserRecord> current = context.store.findUser(user);
    if (p.isMember(USERNAME)) {
        std::string name = Framing::text(p, USERNAME);
        if (!current || name != current->username) {
            if (std::optional<ErrorCode> problem = usernameProblem(name, context.store)) problems.push_back(*problem);
            username = name;
        }
    }
    if (p.isMember(EMAIL)) {
        std::string address = Framing::text(p, EMAIL);
        if (!current || address != current->email) {
            if (std::optional<ErrorCode> problem = emailProblem(address, context.store)) problems.push_back(*problem);
            email = address;
        }
    }
    if (p.isMember(PASSWORD) && !validPassword(Framing::text(p, PASSWORD))) problems.push_back(PASSWORD_INVALID);
    const bool language = p.isMember(LANGUAGE);
    if (language && !validLanguage(Framing::text(p, LANGUAGE))) problems.push_back(BAD_REQUEST);
    std::optional<long long> cue = Framing::integerMember(p, EQUIPPED_CUE_ID);
    if (p.isMember(EQUIPPED_CUE_ID) && !cue) problems.push_back(BAD_REQUEST);
    std::optional<long long> avatar;
    if (p[USE_FB_AVATAR].isBool() && p[USE_FB_AVATAR].asBool())
        avatar = 0;
    else if (p.isMember(AVATAR_ID) && !(avatar = Framing::integerMember(p, AVATAR_ID)))
        problems.push_back(BAD_REQUEST);
    if (!problems.empty()) {
        Framing::answerErrors(res, 422, problems);
        return;
    }
    if (cue) {
        ServiceAnswer equipped = service.setEquippedCue(user, static_cast<int>(*cue));
        if (equipped.status != 200) {
            answerWith(res, equipped);
            return;
        }
    }
    if (avatar) {
        ServiceAnswer chosen = service.setAvatar(user, static_cast<int>(*avatar));
        if (chosen.status != 200) {
            answerWith(res, chosen);
            return;
        }
    }
    if (p.isMember(PASSWORD)) hash = Crypto::hashPassword(Framing::text(p, PASSWORD), context.settings.passwordCost);
    if ((username || email || hash) && !context.store.updateUser(user, username, email, hash)) {
        Framing::answerError(res, 422, username ? USERNAME_TAKEN : EMAIL_TAKEN);
        return;
    }
    if (language) context.store.setLanguage(user, Framing::text(p, LANGUAGE));
    if (hash) context.log("password changed for user " + std::to_string(user));
    Framing::answer(res, Json::Value(Json::objectValue));
}

}  // namespace

void addPlayerRoutes(Router& router, ServerContext& context, std::shared_ptr<MatchService> service) {
    ServerContext* ctx = &context;
    const int api = context.settings.minimumApi;
    auto signedIn = [ctx, api](std::function<void(long long, const Request&, const Call&, Response&)> work) {
        return Framing::framed(api, [ctx, work](const Request& request, const Call& call, Response& res) {
            std::optional<long long> user = Framing::authenticate(call, ctx->store, res);
            if (user) work(*user, request, call, res);
        });
    };
    router.add("GET", "/player_details", signedIn([service](long long u, const Request&, const Call& c, Response& res) {
                   answerWith(res, service->playerDetails(u, idList(c.params[IDS])));
               }));
    router.add("GET", "/player_stats", signedIn([service](long long u, const Request&, const Call& c, Response& res) {
                   answerWith(res, service->playerStats(u, Framing::integerMember(c.params, ID).value_or(u)));
               }));
    router.add("GET", "/recent_opponents", signedIn([service](long long u, const Request&, const Call&, Response& res) {
                   answerWith(res, service->recentOpponents(u));
               }));
    router.add("POST", "/update_user_relationship",
               signedIn([service](long long u, const Request&, const Call& c, Response& res) {
                   answerWith(res, service->updateRelationship(
                                       u, Framing::integerMember(c.params, OTHER_USER_ID).value_or(0),
                                       static_cast<int>(Framing::integerMember(c.params, RELATIONSHIP_TYPE).value_or(-1))));
               }));
    // The password hash is slow work: off the request threads.
    router.addHeld("PUT", "/users", Framing::framedHeld(api, [ctx, service](const Request& request, const Call& call,
                                                                           std::shared_ptr<HeldAnswer> answer) {
                       Response refusal;
                       std::optional<long long> user = Framing::authenticateFor(request, call, ctx->store, refusal);
                       if (!user) {
                           answer->send(std::move(refusal));
                           return;
                       }
                       ctx->offloadHash(answer, [ctx, service, call, user] {
                           Response res;
                           updateAccount(*ctx, *service, *user, call, res);
                           return res;
                       });
                   }),
                   Router::PathId::NUMBER);
    router.add("GET", "/avatars", [](const Request& request, Response& res) {
        std::optional<long long> number = request.id();
        if (!number || *number < 1 || *number > AVATAR_COUNT) {
            Framing::answerError(res, 404, UNKNOWN_PATH);
            return;
        }
        res.body = avatarPng(static_cast<int>(*number));
        res.contentType = "image/png";
    }, Router::PathId::NUMBER);
}

}  // namespace server
