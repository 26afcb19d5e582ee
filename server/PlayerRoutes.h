#pragma once

#include <memory>

namespace server {

class MatchService;
class Router;
struct ServerContext;

// The player calls: details, statistics, recent opponents, favourites, account changes and the
// server's avatar pictures.
void addPlayerRoutes(Router& router, ServerContext& context, std::shared_ptr<MatchService> service);

}  // namespace server
