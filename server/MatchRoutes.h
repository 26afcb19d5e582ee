#pragma once

namespace server {

class Router;
struct ServerContext;

// The match calls: starting and answering matches, shots, the match list, replays, players and
// the configuration answer. The match service they share lives as long as the router.
void addMatchRoutes(Router& router, ServerContext& context);

}  // namespace server
