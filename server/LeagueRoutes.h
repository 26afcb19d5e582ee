#pragma once

namespace server {

class Router;
struct ServerContext;

// The league seasons and the achievements: their calls, and their members of the sign-in and
// configuration answers.
void addLeagueRoutes(Router& router, ServerContext& context);

}  // namespace server
