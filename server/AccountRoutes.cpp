// Account calls. GET user_email_exists {"email"} answers {"exists"} and, for an address without
// an account, a free "username" to propose (429 while a caller that drew too many blanks must
// wait). Sign-in
// style calls (POST users/sign_up_guest, users/sign_up, users/sign_in,
// users/sign_in_with_device_reg_id) answer 200 with {"id", "auth_token", "email", "username",
// "l", "r"} and the members the other route groups add ("cr", "bt", "u", "cid", "vxp", "rv",
// "wl", "nwc", "ac", "conf"), and open a new session each time; failures answer 422 with "error"
// (one code, or the list of every problem of a sign-up). Calls that need a session answer 401
// without a valid token and 403 when the path names another account.
#include "server/AccountRoutes.h"

#include <json/value.h>

#include <utf8.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>
#include <vector>

#include "server/Crypto.h"
#include "server/Framing.h"
#include "server/Server.h"
#include "server/SignInLimiter.h"
#include "server/Store.h"

namespace server {

namespace {

// Members of the calls and answers.
constexpr const char* USER = "user";
constexpr const char* USERNAME = "username";
constexpr const char* EMAIL = "email";
constexpr const char* PASSWORD = "password";
constexpr const char* PASSWORD_CONFIRMATION = "password_confirmation";
constexpr const char* LANGUAGE = "language";
constexpr const char* LOGIN = "login";
constexpr const char* DEVICE_REG_ID = "device_reg_id";
constexpr const char* REG_ID = "reg_id";
constexpr const char* TYPE = "type";
constexpr const char* ID = "id";
constexpr const char* AUTH_TOKEN = "auth_token";
constexpr const char* LIKED = "l";
constexpr const char* RATED = "r";
constexpr const char* EXISTS = "exists";
constexpr const char* ACHIEVEMENTS = "ac";
constexpr const char* CONFERENCE = "conf";

constexpr const char* DEFAULT_LANGUAGE = "en";
constexpr const char* RESERVED_NAME_PREFIX = "guest";
constexpr size_t MIN_USERNAME = 3, MAX_USERNAME = 20;
constexpr size_t MIN_PASSWORD = 6, MAX_PASSWORD = 128;
constexpr size_t MAX_EMAIL = 254;
constexpr size_t MAX_REG_ID = 4096;

// What the sign-in calls share: the failure counts, and a hash that no password matches, checked
// for a login without an account so that it costs as much as a wrong password. The e-mail check
// counts, by session or connection, the addresses it found no account for, slowed alike.
struct SignInState {
    explicit SignInState(const Settings& settings)
        : limiter(settings.signInFailureLimit, settings.signInFailureWindow, settings.clock),
          emailChecks(settings.signInFailureLimit, settings.signInFailureWindow, settings.clock),
          decoyHash(Crypto::hashPassword(Crypto::randomToken(), settings.passwordCost)) {}
    SignInLimiter limiter;
    SignInLimiter emailChecks;
    const std::string decoyHash;
};

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

bool validLanguage(const std::string& language) {
    return !language.empty() && language.size() <= 16 &&
           std::all_of(language.begin(), language.end(), [](unsigned char c) { return std::isalpha(c) || c == '-'; });
}

std::string languageOf(const Json::Value& object) {
    std::string language = Framing::text(object, LANGUAGE);
    return validLanguage(language) ? language : DEFAULT_LANGUAGE;
}

bool validUsername(const std::string& name) {
    return name.size() >= MIN_USERNAME && name.size() <= MAX_USERNAME &&
           std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '.' || c == '-'; });
}

namespace {

Json::Value signInAnswer(const UserRecord& user, const std::string& token) {
    Json::Value answer(Json::objectValue);
    answer[ID] = static_cast<Json::Int64>(user.id);
    answer[AUTH_TOKEN] = token;
    answer[EMAIL] = user.guest ? "guest" + std::to_string(user.id) + PLACEHOLDER_EMAIL_SUFFIX : user.email;
    answer[USERNAME] = user.username;
    answer[LIKED] = user.liked;
    answer[RATED] = user.rated;
    // No progress and no league until the groups that keep them add theirs.
    answer[ACHIEVEMENTS] = Json::Value(Json::objectValue);
    answer[CONFERENCE] = Json::Value(Json::objectValue);
    return answer;
}

}  // namespace

std::string openSession(ServerContext& context, long long userId) {
    std::string token = Crypto::randomToken();
    context.store.addSession(Crypto::digest(token), userId);
    return token;
}

void answerSignIn(ServerContext& context, const UserRecord& user, const std::string& token, Response& res,
                  const char* how) {
    context.log("user " + std::to_string(user.id) + " signed in (" + how + ")");
    Json::Value answer = signInAnswer(user, token);
    context.fillSignInMembers(user.id, answer);
    Framing::answer(res, answer);
}

void signIn(ServerContext& context, const UserRecord& user, Response& res, const char* how) {
    answerSignIn(context, user, openSession(context, user.id), res, how);
}

namespace {

void signUpGuest(ServerContext& context, const Call& call, Response& res) {
    // The account is kept only with its session: a sign-up that fails halfway leaves no account
    // that nobody can sign in to.
    UserRecord user;
    std::string token;
    context.database.transaction([&] {
        user = context.store.createGuest(languageOf(call.params[USER]));
        token = openSession(context, user.id);
    });
    answerSignIn(context, user, token, res, "new guest");
}

void signUp(ServerContext& context, const Call& call, Response& res) {
    const Json::Value& form = call.params[USER];
    std::string username = Framing::text(form, USERNAME);
    std::string email = Framing::text(form, EMAIL);
    std::string password = Framing::text(form, PASSWORD);

    std::vector<ErrorCode> problems;
    if (std::optional<ErrorCode> problem = usernameProblem(username, context.store)) problems.push_back(*problem);
    if (std::optional<ErrorCode> problem = emailProblem(email, context.store)) problems.push_back(*problem);
    if (!validPassword(password))
        problems.push_back(PASSWORD_INVALID);
    else if (Framing::text(form, PASSWORD_CONFIRMATION) != password)
        problems.push_back(PASSWORD_MISMATCH);
    if (!problems.empty()) {
        Framing::answerErrors(res, 422, problems);
        return;
    }

    // The slow hash runs outside the store's lock.
    std::string hash = Crypto::hashPassword(password, context.settings.passwordCost);
    UserRecord user;
    std::string token;
    Store::CreateOutcome outcome = Store::CreateOutcome::CREATED;
    context.database.transaction([&] {
        outcome = context.store.createUser(username, email, hash, languageOf(form), &user);
        if (outcome == Store::CreateOutcome::CREATED) token = openSession(context, user.id);
    });
    switch (outcome) {
        case Store::CreateOutcome::CREATED:
            answerSignIn(context, user, token, res, "new account");
            return;
        case Store::CreateOutcome::USERNAME_TAKEN:
            Framing::answerErrors(res, 422, {USERNAME_TAKEN});
            return;
        case Store::CreateOutcome::EMAIL_TAKEN:
            Framing::answerErrors(res, 422, {EMAIL_TAKEN});
            return;
        case Store::CreateOutcome::BOTH_TAKEN:
            Framing::answerErrors(res, 422, {USERNAME_TAKEN, EMAIL_TAKEN});
            return;
    }
}

void signInWithLogin(ServerContext& context, SignInState& state, const Call& call, Response& res) {
    std::string login = Framing::text(call.params, LOGIN);
    std::string password = Framing::text(call.params, PASSWORD);
    if (!state.limiter.allowed(login)) {
        Framing::answerError(res, 429, TOO_MANY_SIGN_INS);
        return;
    }
    std::optional<UserRecord> user;
    if (!login.empty() && password.size() <= MAX_PASSWORD && utf8::is_valid(login.begin(), login.end()))
        user = context.store.findUserByLogin(login);
    // Attempts at one account through its other login count too.
    // A false positive of GCC 12 at -O3: -Wrestrict inside std::string's operator+.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    const std::string accountKey = user ? "#" + std::to_string(user->id) : "";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    if (user && !state.limiter.allowed(accountKey)) {
        Framing::answerError(res, 429, TOO_MANY_SIGN_INS);
        return;
    }
    // Guests have no password and cannot sign in this way. Every failure gives one answer after
    // one hash's work, so the call does not tell which accounts exist.
    const bool hasPassword = user && !user->passwordHash.empty();
    const bool verified = Crypto::verifyPassword(password, hasPassword ? user->passwordHash : state.decoyHash);
    if (!hasPassword || !verified) {
        state.limiter.failed(login);
        if (user) state.limiter.failed(accountKey);
        Framing::answerError(res, 422, WRONG_LOGIN);
        return;
    }
    state.limiter.succeeded(login);
    state.limiter.succeeded(accountKey);
    // Hashes of the former scheme or of another cost are replaced now that the password is known.
    if (Crypto::needsRehash(user->passwordHash, context.settings.passwordCost)) {
        user->passwordHash = Crypto::hashPassword(password, context.settings.passwordCost);
        context.store.setPasswordHash(user->id, user->passwordHash);
    }
    signIn(context, *user, res, "password");
}

void signInWithDevice(ServerContext& context, const Call& call, Response& res) {
    std::string regId = Framing::text(call.params, DEVICE_REG_ID);
    if (regId.empty() || regId.size() > MAX_REG_ID) {
        Framing::answerError(res, 422, REGISTRATION_ID_MISSING);
        return;
    }
    // Only an id that a signed-in user linked to the account opens it.
    std::optional<long long> userId = context.store.userForDevice(Crypto::digest(regId));
    std::optional<UserRecord> user = userId ? context.store.findUser(*userId) : std::nullopt;
    if (!user) {
        Framing::answerError(res, 422, DEVICE_NOT_LINKED);
        return;
    }
    signIn(context, *user, res, "linked device");
}

void resetPassword(ServerContext& context, const Call& call, Response& res) {
    std::string email = Framing::text(call.params, EMAIL);
    if (!validEmail(email)) {
        Framing::answerError(res, 422, EMAIL_INVALID);
        return;
    }
    // Placeholder: this server sends no mail. The answer is the same whether or not the address
    // has an account, so the call does not tell which addresses exist.
    context.log("password reset requested (no mail is sent by this server)");
    Framing::answer(res, Json::Value(Json::objectValue));
}

// A free user name made from the address's local part, for a new account: the characters a name
// may hold, within the length limits, not reserved, numbered when taken; empty when none is free.
std::string proposeUsername(const std::string& email, Store& store) {
    std::string base;
    for (unsigned char c : email.substr(0, email.find('@')))
        if (std::isalnum(c) || c == '_' || c == '.' || c == '-') base.push_back(static_cast<char>(c));
    if (lower(base).rfind(RESERVED_NAME_PREFIX, 0) == 0) base = "player_" + base;
    base = base.substr(0, MAX_USERNAME);
    while (base.size() < MIN_USERNAME) base.push_back('1');
    if (!usernameProblem(base, store)) return base;
    for (int number = 2; number < 1000; ++number) {
        std::string suffix = std::to_string(number);
        std::string name = base.substr(0, MAX_USERNAME - suffix.size()) + suffix;
        if (!usernameProblem(name, store)) return name;
    }
    return "";
}

void checkEmail(ServerContext& context, SignInState& state, const Request& request, const Call& call,
                Response& res) {
    // The answer tells whether an address has an account, so a caller drawing blanks is slowed as
    // a failing sign-in is. The caller is its session when it sends one, else its connection (a
    // device keeps one alive): every client of the server comes from the same loopback address.
    const std::string session = call.authToken.empty() ? std::string() : Crypto::digest(call.authToken);
    const bool signedIn = !session.empty() && context.store.userForSession(session).has_value();
    const std::string caller = signedIn ? "session " + session
                                        : "connection " + request.remoteAddress + ":" + std::to_string(request.remotePort);
    if (!state.emailChecks.allowed(caller)) {
        Framing::answerError(res, 429, TOO_MANY_SIGN_INS);
        return;
    }
    std::string email = Framing::text(call.params, EMAIL);
    if (!validEmail(email)) {
        Framing::answerError(res, 422, EMAIL_INVALID);
        return;
    }
    Json::Value answer(Json::objectValue);
    const bool exists = context.store.emailTaken(email);
    answer[EXISTS] = exists;
    if (!exists) {
        state.emailChecks.failed(caller);
        answer[USERNAME] = proposeUsername(email, context.store);
    }
    Framing::answer(res, answer);
}

void linkDevice(ServerContext& context, const Request& request, const Call& call, Response& res) {
    std::optional<long long> user = Framing::authenticateFor(request, call, context.store, res);
    if (!user) return;
    std::string regId = Framing::text(call.params, REG_ID);
    if (regId.empty() || regId.size() > MAX_REG_ID) {
        Framing::answerError(res, 422, REGISTRATION_ID_MISSING);
        return;
    }
    // "type" is 1 (Google, Samsung) or 2 (Amazon); absent for an unknown store.
    const long long sent = Framing::integerMember(call.params, TYPE).value_or(0);
    const int type = sent >= INT_MIN && sent <= INT_MAX ? static_cast<int>(sent) : 0;
    context.store.linkDevice(Crypto::digest(regId), *user, type);
    context.log("user " + std::to_string(*user) + " linked a device");
    Framing::answer(res, Json::Value(Json::objectValue));
}

void checkSession(ServerContext& context, const Request& request, const Call& call, Response& res) {
    if (Framing::authenticateFor(request, call, context.store, res)) Framing::answer(res, Json::Value(Json::objectValue));
}

}  // namespace

bool validEmail(const std::string& email) {
    size_t at = email.find('@');
    if (email.size() > MAX_EMAIL || at == 0 || at == std::string::npos || email.find('@', at + 1) != std::string::npos)
        return false;
    std::string domain = email.substr(at + 1);
    size_t dot = domain.find('.');
    if (dot == 0 || dot == std::string::npos || domain.back() == '.') return false;
    if (std::any_of(email.begin(), email.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; })) return false;
    // Stored and answered as sent: what is not UTF-8 would come back altered.
    if (!utf8::is_valid(email.begin(), email.end())) return false;
    return !endsWith(lower(email), PLACEHOLDER_EMAIL_SUFFIX);
}

bool validPassword(const std::string& password) {
    return password.size() >= MIN_PASSWORD && password.size() <= MAX_PASSWORD;
}

std::optional<ErrorCode> usernameProblem(const std::string& username, Store& store) {
    if (!validUsername(username)) return USERNAME_INVALID;
    if (lower(username).rfind(RESERVED_NAME_PREFIX, 0) == 0) return USERNAME_RESERVED;
    if (store.usernameTaken(username)) return USERNAME_TAKEN;
    return std::nullopt;
}

std::optional<ErrorCode> emailProblem(const std::string& email, Store& store) {
    if (!validEmail(email)) return EMAIL_INVALID;
    if (store.emailTaken(email)) return EMAIL_TAKEN;
    return std::nullopt;
}

void addAccountRoutes(Router& router, ServerContext& context) {
    const int minimumApi = context.settings.minimumApi;
    ServerContext* ctx = &context;
    auto state = std::make_shared<SignInState>(context.settings);
    auto plain = [ctx, minimumApi](void (*handler)(ServerContext&, const Call&, Response&)) {
        return Framing::framed(minimumApi, [ctx, handler](const Request&, const Call& call, Response& res) {
            handler(*ctx, call, res);
        });
    };
    auto withPath = [ctx, minimumApi](void (*handler)(ServerContext&, const Request&, const Call&, Response&)) {
        return Framing::framed(minimumApi, [ctx, handler](const Request& request, const Call& call, Response& res) {
            handler(*ctx, request, call, res);
        });
    };
    // Calls that hash a password run on the server's hashing threads, so that the hashing never
    // holds up the other calls; past the hashes in flight they are answered 429.
    auto hashing = [ctx, minimumApi](std::function<void(const Call&, Response&)> handler) {
        return Framing::framedHeld(minimumApi, [ctx, handler](const Request& request, const Call& call,
                                                             std::shared_ptr<HeldAnswer> answer) {
            ctx->offloadHash(answer, [ctx, handler, call, method = request.method, path = request.path] {
                Response res;
                try {
                    handler(call, res);
                } catch (const std::exception& e) {
                    ctx->log("internal error on " + method + " " + path + ": " + e.what());
                    Framing::answerError(res, 500, INTERNAL_ERROR);
                }
                return res;
            });
        });
    };
    router.add("POST", "/users/sign_up_guest", plain(signUpGuest));
    router.addHeld("POST", "/users/sign_up",
                   hashing([ctx](const Call& call, Response& res) { signUp(*ctx, call, res); }));
    router.addHeld("POST", "/users/sign_in", hashing([ctx, state](const Call& call, Response& res) {
                       signInWithLogin(*ctx, *state, call, res);
                   }));
    router.add("POST", "/users/sign_in_with_device_reg_id", plain(signInWithDevice));
    router.add("GET", "/user_email_exists",
               Framing::framed(minimumApi, [ctx, state](const Request& request, const Call& call, Response& res) {
                   checkEmail(*ctx, *state, request, call, res);
               }));
    // The game sends the trailing "/", which the router allows.
    router.add("POST", "/users/reset_password", plain(resetPassword));
    router.add("PUT", "/users/link_device", withPath(linkDevice), Router::PathId::NUMBER);
    router.add("PUT", "/check_session", withPath(checkSession), Router::PathId::NUMBER);
}

}  // namespace server
