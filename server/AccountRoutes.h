#pragma once

#include <json/value.h>

#include "server/Router.h"

#include <optional>
#include <string>

#include "server/ErrorCode.h"

namespace server {

struct ServerContext;
struct UserRecord;
class Store;

// Accounts e-mail addresses never end in this: guests carry a placeholder address made of
// "guest", their id and this suffix, which the game neither stores nor shows.
inline constexpr const char* PLACEHOLDER_EMAIL_SUFFIX = "@guest.invalid";

// The rules of sign-up, which account changes follow too: what is wrong with a new user name,
// e-mail address (both also when taken) or password.
std::optional<ErrorCode> usernameProblem(const std::string& username, Store& store);
std::optional<ErrorCode> emailProblem(const std::string& email, Store& store);
bool validPassword(const std::string& password);
bool validEmail(const std::string& email);

// Sign-up (guest and named), sign-in (login, social network, device registration id), password
// reset, device link and the session check.
void addAccountRoutes(Router& router, ServerContext& context);

// Opens a new session for the user and answers with it ("how" goes into the log line). Shared by
// every way of signing in.
void signIn(ServerContext& context, const UserRecord& user, Response& res, const char* how);
// The same in two steps, for a sign-up that stores the account and its session in one
// transaction: the session's token, then the answer with it.
std::string openSession(ServerContext& context, long long userId);
void answerSignIn(ServerContext& context, const UserRecord& user, const std::string& token, Response& res,
                  const char* how);
// The "language" member of a sign-up or sign-in: a code such as "en", "en-UK" or "zh-Hans";
// anything else falls back to English.
std::string languageOf(const Json::Value& object);
// A language code as the game's texts name them ("en", "en-UK", "zh-Hans").
bool validLanguage(const std::string& language);
// 3 to 20 letters, digits, "_", "." or "-".
bool validUsername(const std::string& name);

}  // namespace server
