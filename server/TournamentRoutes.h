#pragma once

#include <memory>

namespace server {

class MatchService;
class Router;
struct ServerContext;

// The knockout tournaments: their calls, and their member "kt" of the configuration answer.
// Their matches are played through the match service the match calls share.
void addTournamentRoutes(Router& router, ServerContext& context, const std::shared_ptr<MatchService>& service);

}  // namespace server
