#pragma once

#include "server/Router.h"

#include <string>

namespace server {

struct ServerContext;

// Accounts e-mail addresses never end in this: guests carry a placeholder address made of
// "guest", their id and this suffix, which the game neither stores nor shows.
inline constexpr const char* PLACEHOLDER_EMAIL_SUFFIX = "@guest.invalid";

// Sign-up (guest and named), sign-in (login, social network, device registration id), password
// reset, device link and the session check.
void addAccountRoutes(Router& router, ServerContext& context);

}  // namespace server
