#pragma once

namespace server {

class Router;
struct ServerContext;

// The ticket mini games: their configuration with the player's tickets, the skill shot judged
// and paid by the server, and the free-ticket clock.
void addMiniGameRoutes(Router& router, ServerContext& context);

}  // namespace server
