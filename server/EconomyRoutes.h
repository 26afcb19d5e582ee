#pragma once

namespace server {

class Router;
struct ServerContext;

// The bank's calls: buying a cue, using a boost, the xp last shown, crediting the store's coin,
// gem and ticket packs, and the cue pictures.
void addEconomyRoutes(Router& router, ServerContext& context);

}  // namespace server
